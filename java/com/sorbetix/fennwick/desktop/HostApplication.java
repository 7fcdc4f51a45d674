// Desktop stand-in of the Android application object. Its text form is fixed
// (not Object's hash), so traces and logs repeat from run to run.
package com.sorbetix.fennwick.desktop;

public final class HostApplication {
  @Override
  public String toString() {
    return "com.sorbetix.fennwick.desktop.HostApplication";
  }
}
