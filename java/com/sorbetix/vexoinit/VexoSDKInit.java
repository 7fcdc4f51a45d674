// Desktop stand-in of the Vexo telemetry SDK's entry class: the same static
// members the game calls on Android. Each completed message becomes one JSON
// line in OutputFile (set by the desktop bridge; empty writes nothing):
//   {"post": ["10001", "101"], "entries": [{"key": "game_id", "type": "String", "value": ""}]}
// The configuration is kept but never written: AppSecret in particular.
package com.sorbetix.vexoinit;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

public final class VexoSDKInit {
  public static Object appIn;
  public static long AppId;
  public static String AppKey = "";
  public static String AppSecret = "";
  // Desktop only: where completed messages go.
  public static String OutputFile = "";

  private static String region = "";
  private static boolean initialised;
  private static final List<String> entries = new ArrayList<>();
  private static String post = "null";

  private VexoSDKInit() {}

  public static void SetDefaultRegion() {
    region = "default";
  }

  public static void InitVexoSDK() {
    initialised = true;
  }

  public static void CreateMsg() {
    entries.clear();
    post = "null";
  }

  public static void SetMsg(String key, String value) {
    entries.add(entry(key, "String", quote(value)));
  }

  public static void SetMsgInt(String key, int value) {
    entries.add(entry(key, "int", Integer.toString(value)));
  }

  public static void SetMsgInt(String key, long value) {
    entries.add(entry(key, "long", Long.toString(value)));
  }

  public static void PostMsg(String a, String b) {
    post = "[" + quote(a) + ", " + quote(b) + "]";
  }

  public static void CompleteMsg() {
    String line = "{\"post\": " + post + ", \"entries\": [" + String.join(", ", entries) + "]}\n";
    entries.clear();
    post = "null";
    if (OutputFile == null || OutputFile.isEmpty()) return;
    // One write of the whole line, appended: a reader never sees half a message.
    try (OutputStream out = new FileOutputStream(OutputFile, true)) {
      out.write(line.getBytes(StandardCharsets.UTF_8));
    } catch (IOException e) {
      System.err.println("VexoSDKInit: cannot write " + OutputFile + ": " + e.getMessage());
    }
  }

  private static String entry(String key, String type, String value) {
    return "{\"key\": " + quote(key) + ", \"type\": \"" + type + "\", \"value\": " + value + "}";
  }

  // A JSON string literal; null reads as JSON null.
  private static String quote(String s) {
    if (s == null) return "null";
    StringBuilder b = new StringBuilder(s.length() + 2).append('"');
    for (int i = 0; i < s.length(); ++i) {
      char c = s.charAt(i);
      switch (c) {
        case '"': b.append("\\\""); break;
        case '\\': b.append("\\\\"); break;
        case '\n': b.append("\\n"); break;
        case '\r': b.append("\\r"); break;
        case '\t': b.append("\\t"); break;
        default:
          if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
          else b.append(c);
      }
    }
    return b.append('"').toString();
  }
}
