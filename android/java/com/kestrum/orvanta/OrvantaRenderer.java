package com.kestrum.orvanta;

// The engine's side of the activity's view. The view's render thread calls every method, one at a time;
// touches and lifecycle changes reach that thread through the view's event queue, as on a GL view.
public final class OrvantaRenderer {
    private OrvantaRenderer() {}

    // Before the first start: the asset pack's folder and the writable folder.
    public static native void nativeSetPaths(String assets, String writable);
    // The surface exists; the first time, the game launches. False: try again with the next surface.
    public static native boolean nativeInit(int width, int height);
    // One frame; false before the start or while in the background.
    public static native boolean nativeRender();

    // Surface pixels, y down, with the pointer id of the motion event.
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    public static native void nativeOnPause();
    public static native void nativeOnResume();
    // True when the game took the back key; otherwise the activity does its own.
    public static native boolean nativeKeyBack();

    // The soft keyboard, into the text box being edited.
    public static native void nativeInsertText(String text);
    public static native void nativeDeleteBackward();
    public static native void nativeTextDone();

    // The last frame as a PNG file.
    public static native boolean nativeSaveFrame(String path);
}
