package com.kestrum.orvanta;

// A host that offers none of the game's methods.
public class BareHostActivity {
}
