package com.kestrum.orvanta;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;

// The host activity as a phone would run it, for tests in a desktop JVM: it loads liborvanta.so, answers
// every static call the game makes (recording each), shows alerts and takes purchases that it answers
// later from threads of its own, and runs the view's render thread, to which touches, the keyboard and
// the lifecycle are queued as a GL view queues them.
public class OrvantaActivity {
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());

    // ---- the host methods the game calls (on its render thread)

    public static String getDeviceID() { calls.add("getDeviceID"); return "jvm-phone-0001"; }
    public static String getDeviceModel() { calls.add("getDeviceModel"); return "JVM Phone"; }
    public static String getOSVersion() { calls.add("getOSVersion"); return "14"; }
    public static String getLanguage() { calls.add("getLanguage"); return "en"; }
    public static String getBundleID() { calls.add("getBundleID"); return "com.kestrum.OrvantaTCG_AND"; }
    public static String getAppVersion() { calls.add("getAppVersion"); return "1.0.0"; }
    public static String getGcmToken() { calls.add("getGcmToken"); return "gcm-token-0001"; }

    public static void registGcmNotification(boolean on) { calls.add("registGcmNotification"); }
    public static void addLocalNotification(String message, float seconds) { calls.add("addLocalNotification"); }
    public static void cancelAllLocalNotifications() { calls.add("cancelAllLocalNotifications"); }
    public static void openUrl(String url, boolean flag) { calls.add("openUrl"); }
    public static boolean runApplication(String id) { calls.add("runApplication"); return false; }

    private static final class Alert {
        final String title, message, first, second;
        final long firstHandle, secondHandle;
        Alert(String title, String message, String first, long firstHandle, String second, long secondHandle) {
            this.title = title; this.message = message; this.first = first; this.second = second;
            this.firstHandle = firstHandle; this.secondHandle = secondHandle;
        }
    }
    private static final List<Alert> alerts = Collections.synchronizedList(new ArrayList<>());

    public static void showAlert(String title, String message, String first, long firstHandle, String second,
                                 long secondHandle) {
        calls.add("showAlert");
        alerts.add(new Alert(title, message, first, firstHandle, second, secondHandle));
    }

    public static volatile String purchasedProduct = "";
    public static volatile int purchasingUser;
    private static volatile long purchaseHandle;

    public static void purchase(String product, int userId, long handle) {
        calls.add("purchase");
        purchasedProduct = product;
        purchasingUser = userId;
        purchaseHandle = handle;
    }

    public static native void nativeExecute(long handle);
    public static native void nativeExecuteWithString(long handle, String value);
    public static native void nativeDeleteFunction(long handle);
    public static native void nativeRelease(long handle);
    public static native void nativeSetIntegerValue(long address, int value);
    public static native void nativeSetUserDefaultBoolForKey(String key, boolean value);
    public static native void nativeSavePaylogCache(String receipt);
    public static native void nativeRemovePaylogCache(String receipt);

    // ---- answers from the host's own threads, as dialogs and the store give them

    private static void onHostThread(Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, "host");
        thread.start();
        thread.join();
    }

    // Presses the button with this label on the oldest alert showing it; false when none does.
    public static boolean pressAlert(String label) throws InterruptedException {
        Alert found = null;
        synchronized (alerts) {
            for (Alert alert : alerts) {
                if (label.equals(alert.second) || (!alert.first.isEmpty() && label.equals(alert.first))) {
                    found = alert;
                    break;
                }
            }
            if (found != null) alerts.remove(found);
        }
        if (found == null) return false;
        final boolean first = !found.first.isEmpty() && label.equals(found.first);
        final long pressed = first ? found.firstHandle : found.secondHandle;
        final long other = first ? found.secondHandle : found.firstHandle;
        onHostThread(() -> { nativeExecute(pressed); nativeDeleteFunction(other); });
        return true;
    }

    public static String alertTitles() {
        StringBuilder titles = new StringBuilder();
        synchronized (alerts) {
            for (Alert alert : alerts) titles.append(alert.title).append('|').append(alert.message).append('\n');
        }
        return titles.toString();
    }

    // "product:user" of the purchase waiting for its answer, "" when none waits.
    public static String purchaseAsked() { return purchaseHandle == 0 ? "" : purchasedProduct + ":" + purchasingUser; }

    // The store's answer to the last purchase: the receipt kept in the paylog cache until the game
    // server's answer is handed over.
    public static boolean answerPurchase(String receipt, String serverAnswer) throws InterruptedException {
        final long handle = purchaseHandle;
        if (handle == 0) return false;
        purchaseHandle = 0;
        onHostThread(() -> {
            nativeSavePaylogCache(receipt);
            nativeExecuteWithString(handle, serverAnswer);
            nativeRemovePaylogCache(receipt);
        });
        return true;
    }

    public static void setSwitch(String key, boolean value) throws InterruptedException {
        onHostThread(() -> nativeSetUserDefaultBoolForKey(key, value));
    }

    // ---- the view's render thread

    private static final LinkedBlockingQueue<Runnable> events = new LinkedBlockingQueue<>();
    private static volatile boolean running;
    private static volatile long frames;
    private static Thread renderThread;

    // JNI_OnLoad binds the host and the renderer; the caller's thread then drives the renderer itself.
    public static void load() { System.loadLibrary("orvanta"); }

    // Loads the library (JNI_OnLoad binds the host and the renderer), then starts the render thread,
    // whose first event makes the surface. `framesPerSecond` paces it; a phone draws at 60.
    public static void create(String assets, String writable, int width, int height, int framesPerSecond) {
        load();
        running = true;
        final long framePause = 1000L / Math.max(1, Math.min(1000, framesPerSecond));
        renderThread = new Thread(() -> {
            OrvantaRenderer.nativeSetPaths(assets, writable);
            boolean started = OrvantaRenderer.nativeInit(width, height);
            if (!started) calls.add("surface refused");
            while (running) {
                Runnable event;
                while ((event = events.poll()) != null) event.run();
                if (OrvantaRenderer.nativeRender()) frames++;
                try {
                    Thread.sleep(framePause);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, "GLThread");
        renderThread.start();
    }

    public static void destroy() throws InterruptedException {
        running = false;
        if (renderThread != null) renderThread.join();
    }

    // Runs on the render thread and waits for it; the events queued before it have run by then.
    private static boolean onRenderThread(Runnable work) throws InterruptedException {
        CountDownLatch done = new CountDownLatch(1);
        events.add(() -> { work.run(); done.countDown(); });
        return done.await(30, TimeUnit.SECONDS);
    }

    public static long framesDrawn() { return frames; }

    // Waits until `count` more frames were drawn (false when they take more than 30 s plus 0.2 s a frame).
    public static boolean waitFrames(long count) throws InterruptedException {
        long target = frames + count;
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30) + TimeUnit.MILLISECONDS.toNanos(200 * count);
        while (frames < target) {
            if (System.nanoTime() > deadline) return false;
            Thread.sleep(2);
        }
        return true;
    }

    public static boolean tap(float x, float y) throws InterruptedException {
        return onRenderThread(() -> {
            OrvantaRenderer.nativeTouchesBegin(0, x, y);
            OrvantaRenderer.nativeTouchesMove(new int[] {0}, new float[] {x + 1}, new float[] {y});
            OrvantaRenderer.nativeTouchesEnd(0, x + 1, y);
        });
    }

    public static boolean type(String text) throws InterruptedException {
        return onRenderThread(() -> { OrvantaRenderer.nativeInsertText(text); OrvantaRenderer.nativeTextDone(); });
    }

    public static boolean pause() throws InterruptedException { return onRenderThread(OrvantaRenderer::nativeOnPause); }
    public static boolean resume() throws InterruptedException { return onRenderThread(OrvantaRenderer::nativeOnResume); }

    public static boolean back() throws InterruptedException {
        final boolean[] taken = {false};
        onRenderThread(() -> taken[0] = OrvantaRenderer.nativeKeyBack());
        return taken[0];
    }

    public static boolean saveFrame(String path) throws InterruptedException {
        final boolean[] saved = {false};
        onRenderThread(() -> saved[0] = OrvantaRenderer.nativeSaveFrame(path));
        return saved[0];
    }

    public static int count(String call) {
        int n = 0;
        synchronized (calls) {
            for (String c : calls) if (c.equals(call)) n++;
        }
        return n;
    }
}
