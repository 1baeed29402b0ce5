#!/usr/bin/python3
# The editor's page in WebKit (WebKitGTK, the engine of Safari's family): it
# loads, takes a generated game through its files input and shows the
# window's initial state. Needs a display (Xvfb); Debian's gi modules are
# seen by /usr/bin/python3 only.
#
#   webkit-load.py PAGE_DIR TOOLS_DIR WORK_DIR
#
# Prints one "ok" or "FAIL" line per check and exits 1 when one failed; the
# page as WebKit drew it goes to WORK_DIR/webkit.png.
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

if len(sys.argv) != 4:
    print("usage: webkit-load.py PAGE_DIR TOOLS_DIR WORK_DIR", file=sys.stderr)
    sys.exit(2)
page_dir, tools, work = sys.argv[1:]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
game = os.path.join(work, "PG")
subprocess.run([os.path.join(tools, "make-demo-game"), game], check=True)
listing = subprocess.run([os.path.join(tools, "pgdlist"), "--game", game], check=True,
                         capture_output=True).stdout.decode("latin-1").split("\r\n")
exe = os.path.join(game, "Exe", "Panzer.exe")
eqp = os.path.join(game, "Dat", "Panzequp.eqp")

# What the window must show: the free slots, Germany's infantry, the
# catalogue's infantry (class code 0).
used = sum(1 for line in listing if line.startswith("     ") and line[5:6].isdigit())
german_infantry, in_country, in_list = 0, False, False
for line in listing:
    if line == "Germany":
        in_country = True
        continue
    if line == "":
        in_country = False
    if in_country and line.startswith("  ") and line[2:3] != " ":
        in_list = line == "  Infantry "
        continue
    if in_country and in_list and line.startswith("     "):
        german_infantry += 1
catalogue = open(eqp, "rb").read()
infantry = 0
for n in range(1, (len(catalogue) - 2) // 50):
    record = catalogue[2 + 50 * n:2 + 50 * (n + 1)]
    if len(record) < 50 or record[0] == 0:
        break
    infantry += record[20] == 0


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                         functools.partial(Quiet, directory=page_dir))
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/index.html" % server.server_address[1]

failures = 0


def check(what, ok, detail=None):
    global failures
    print("%s - webkit: %s" % ("ok" if ok else "FAIL", what))
    if not ok:
        failures += 1
        if detail is not None:
            print("    # " + json.dumps(detail)[:600])


GIVE = """(function (files) {
  var transfer = new DataTransfer();
  files.forEach(function (file) {
    var text = atob(file[1]), bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    transfer.items.add(new File([bytes], file[0]));
  });
  var input = document.querySelector("[data-name=GameFiles]");
  input.files = transfer.files;
  input.dispatchEvent(new Event("change"));
  return "given";
})(%s)"""
STATE = """JSON.stringify((function () {
  var named = function (name) { return document.querySelector("[data-name=" + name + "]"); };
  var form = named("Form1");
  if (!form || form.style.display === "none") return null;
  var checked = function (name) {
    return Array.prototype.findIndex.call(named(name).querySelectorAll("input"), function (i) { return i.checked; });
  };
  var rect = function (name) {
    var node = named(name);
    return [node.offsetLeft, node.offsetTop, node.offsetWidth, node.offsetHeight];
  };
  return {
    outer: [form.offsetWidth, form.offsetHeight], classIndex: checked("ClassRG"), countryIndex: checked("CountryRG"),
    country: named("CountryLbl").textContent, slots: named("SlotsLbl").textContent,
    current: named("CurrentLB").querySelectorAll("[role=option]").length,
    available: named("AvailLB").querySelectorAll("[role=option]").length,
    add: rect("AddBtn"), write: rect("WriteDRAVBtn"), avail: rect("AvailLB")
  };
})())"""

window = Gtk.OffscreenWindow()
window.set_default_size(1024, 800)
view = WebKit2.WebView()
window.add(view)
window.show_all()
loop = GLib.MainLoop()
result = {}


def evaluate(script, done):
    def finished(source, outcome):
        try:
            value = source.evaluate_javascript_finish(outcome)
            done(value.to_string())
        except GLib.Error as error:
            done("error: " + error.message)
    view.evaluate_javascript(script, -1, None, None, None, finished)


def poll(tries):
    def seen(text):
        if text and text != "null" and not text.startswith("error"):
            result["state"] = json.loads(text)
            view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None,
                              snapshot)
        elif tries > 0:
            GLib.timeout_add(200, poll, tries - 1)
        else:
            result["error"] = text
            loop.quit()
    evaluate(STATE, seen)
    return False


def snapshot(source, outcome):
    try:
        source.get_snapshot_finish(outcome).write_to_png(os.path.join(work, "webkit.png"))
    except GLib.Error as error:
        result["snapshot"] = error.message
    loop.quit()


def loaded(_view, event):
    if event != WebKit2.LoadEvent.FINISHED:
        return
    files = [[name, base64.b64encode(open(path, "rb").read()).decode()]
             for name, path in (("Panzer.exe", exe), ("Panzequp.eqp", eqp))]
    evaluate(GIVE % json.dumps(files), lambda text: GLib.timeout_add(200, poll, 100))


view.connect("load-changed", loaded)
view.load_uri(url)
GLib.timeout_add_seconds(60, loop.quit)
loop.run()
server.shutdown()

state = result.get("state")
check("the page loads and shows the main window after the game is given", state is not None,
      result.get("error"))
if state:
    check("the window is 640 x 480 outer", state["outer"] == [640, 480], state["outer"])
    check("Infantry and Germany are checked, the label says German",
          [state["classIndex"], state["countryIndex"], state["country"]] == [0, 4, "German"], state)
    check("the free-slot label shows %d" % (451 - used), state["slots"] == str(451 - used), state)
    check("the lists hold the %d infantry units and Germany's %d" % (infantry, german_infantry),
          [state["available"], state["current"]] == [infantry, german_infantry], state)
    check("Add, Write and the available list sit where the window definition puts them",
          [state["add"], state["write"], state["avail"]] ==
          [[280, 216, 75, 25], [248, 376, 153, 25], [16, 152, 217, 289]], state)
    check("the page as drawn is kept", os.path.exists(os.path.join(work, "webkit.png")),
          result.get("snapshot"))
print("webkit: all passed" if failures == 0 else "webkit: %d failed" % failures)
sys.exit(1 if failures else 0)
