package com.kestrum.orvanta;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

// Stands in for the Android host activity: answers the game's static calls, records them,
// and calls the game's native methods from threads of its own, as the real host does.
public class TestHostActivity {
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    public static String deviceId = "dev-\u00dcn\u00efc\u00f8d\u00e9-\ud83d\udc09";
    public static long alertFirst, alertSecond, purchaseHandle;
    public static String lastAlert = "";

    public static String getDeviceID() { calls.add("getDeviceID"); return deviceId; }
    public static String getDeviceModel() { calls.add("getDeviceModel"); return "Pixel Test"; }
    public static String getOSVersion() { calls.add("getOSVersion"); return "14"; }
    public static String getLanguage() { calls.add("getLanguage"); return "ko"; }
    public static String getBundleID() { calls.add("getBundleID"); return "com.kestrum.OrvantaTCG_AND"; }
    public static String getAppVersion() { calls.add("getAppVersion"); return "1.2.3"; }
    public static String getGcmToken() { calls.add("getGcmToken"); return null; }

    public static void registGcmNotification(boolean on) { calls.add("registGcmNotification:" + on); }
    public static void addLocalNotification(String message, float seconds) {
        calls.add("addLocalNotification:" + message + ":" + seconds);
    }
    public static void cancelAllLocalNotifications() { calls.add("cancelAllLocalNotifications"); }
    public static void openUrl(String url, boolean flag) { calls.add("openUrl:" + url + ":" + flag); }
    public static boolean runApplication(String id) { calls.add("runApplication:" + id); return id.equals("installed"); }

    public static void showAlert(String title, String message, String first, long firstHandle, String second,
                                 long secondHandle) {
        calls.add("showAlert:" + title + ":" + message + ":" + first + ":" + second);
        lastAlert = title;
        alertFirst = firstHandle;
        alertSecond = secondHandle;
    }

    public static void purchase(String product, int userId, long handle) {
        calls.add("purchase:" + product + ":" + userId);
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

    private static void onHostThread(Runnable work) throws InterruptedException {
        Thread thread = new Thread(work, "host");
        thread.start();
        thread.join();
    }

    public static void pressAlert(boolean first) throws InterruptedException {
        final long pressed = first ? alertFirst : alertSecond;
        final long other = first ? alertSecond : alertFirst;
        onHostThread(() -> { nativeExecute(pressed); nativeDeleteFunction(other); });
    }
    public static void execute(long handle) throws InterruptedException { onHostThread(() -> nativeExecute(handle)); }
    public static void executeWithString(long handle, String value) throws InterruptedException {
        onHostThread(() -> nativeExecuteWithString(handle, value));
    }
    public static void delete(long handle) throws InterruptedException { onHostThread(() -> nativeDeleteFunction(handle)); }
    public static void release(long handle) throws InterruptedException { onHostThread(() -> nativeRelease(handle)); }
    public static void setInteger(long address, int value) throws InterruptedException {
        onHostThread(() -> nativeSetIntegerValue(address, value));
    }
    public static void setBool(String key, boolean value) throws InterruptedException {
        onHostThread(() -> nativeSetUserDefaultBoolForKey(key, value));
    }
    public static void savePaylog(String receipt) throws InterruptedException {
        onHostThread(() -> nativeSavePaylogCache(receipt));
    }
    public static void removePaylog(String receipt) throws InterruptedException {
        onHostThread(() -> nativeRemovePaylogCache(receipt));
    }
}
