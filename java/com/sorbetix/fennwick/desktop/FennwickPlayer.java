// Desktop stand-in of the engine's Java player class: where game code finds the
// host activity (on Android, SDL's activity).
package com.sorbetix.fennwick.desktop;

public final class FennwickPlayer {
  public static HostActivity currentActivity = new HostActivity();

  private FennwickPlayer() {}
}
