// Desktop stand-in of the app's Android activity: only what the game asks of it.
package com.sorbetix.fennwick.desktop;

public final class HostActivity {
  private final HostApplication application = new HostApplication();

  public HostApplication getApplication() {
    return application;
  }
}
