// The page around the editor: it asks for the game (a folder, the two files,
// or a drop), puts it into the program's memory where the program looks for
// its game, starts the program, offers what the program writes as a
// download, and says when the program has ended.
"use strict";

var Module = (function () {
  var ready;
  var runtime = new Promise(function (resolve) { ready = resolve; });
  var started = false;

  function say(text) {
    var status = document.querySelector("[data-name=Status]");
    if (status) status.textContent = text;
  }

  // What the page was given, as [relative path, File]: from a folder the
  // paths below the folder itself; loose files go where the game keeps
  // them, the executable in Exe and the equipment file in Dat.
  function placed(entries, fromFolder) {
    return entries.map(function (entry) {
      var parts = entry.path.split("/").filter(function (part) { return part !== ""; });
      if (fromFolder && parts.length > 1) parts.shift();
      else if (!fromFolder) {
        var name = parts[parts.length - 1];
        var lower = name.toLowerCase();
        parts = lower.slice(-4) === ".exe" ? ["Exe", name] : lower.slice(-4) === ".eqp" ? ["Dat", name] : [name];
      }
      return { path: parts.join("/"), file: entry.file };
    });
  }

  function start(entries, fromFolder) {
    if (started || !entries.length) return;
    started = true;
    say("Reading " + entries.length + (entries.length === 1 ? " file" : " files") + "\u2026");
    document.querySelectorAll(".pickers input").forEach(function (input) { input.disabled = true; });
    var files = placed(entries, fromFolder).filter(function (entry) {
      // Only what the program can read: the game's two files are small,
      // a whole game folder holds far more.
      var name = entry.path.toLowerCase();
      return name.slice(-4) === ".exe" || name.slice(-4) === ".eqp";
    });
    Promise.all(files.map(function (entry) {
      return entry.file.arrayBuffer().then(function (bytes) { return { path: entry.path, bytes: bytes }; });
    })).then(function (read) {
      return runtime.then(function () { return read; });
    }).then(function (read) {
      var FS = Module.FS;
      FS.mkdirTree("/game/RIVURE");
      read.forEach(function (entry) {
        var path = "/game/" + entry.path;
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, new Uint8Array(entry.bytes));
      });
      say("");
      document.body.classList.add("running");
      Module.callMain([]);
    }, function (error) {
      say("The files could not be read: " + error);
      started = false;
    });
  }

  // The entries of a dropped folder, read through the file system entries.
  function walk(entry, into) {
    if (entry.isFile)
      return new Promise(function (resolve) {
        entry.file(function (file) {
          into.push({ path: entry.fullPath, file: file });
          resolve();
        }, function () { resolve(); });
      });
    if (!entry.isDirectory) return Promise.resolve();
    var reader = entry.createReader();
    return new Promise(function (resolve) {
      var all = [];
      var more = function () {
        reader.readEntries(function (batch) {
          if (!batch.length) {
            Promise.all(all.map(function (child) { return walk(child, into); })).then(resolve);
            return;
          }
          all = all.concat(Array.prototype.slice.call(batch));
          more();
        }, function () { resolve(); });
      };
      more();
    });
  }

  function dropped(event) {
    event.preventDefault();
    if (started) return;
    var items = Array.prototype.slice.call(event.dataTransfer.items || []);
    var entries = items.map(function (item) { return item.webkitGetAsEntry && item.webkitGetAsEntry(); })
      .filter(function (entry) { return entry; });
    var folder = entries.length === 1 && entries[0].isDirectory;
    if (!entries.length) {
      start(Array.prototype.map.call(event.dataTransfer.files, function (file) {
        return { path: file.name, file: file };
      }), false);
      return;
    }
    var into = [];
    Promise.all(entries.map(function (entry) { return walk(entry, into); })).then(function () {
      start(into, folder);
    });
  }

  document.addEventListener("DOMContentLoaded", function () {
    var folder = document.querySelector("[data-name=GameFolder]");
    var files = document.querySelector("[data-name=GameFiles]");
    folder.addEventListener("change", function () {
      start(Array.prototype.map.call(folder.files, function (file) {
        return { path: file.webkitRelativePath || file.name, file: file };
      }), true);
    });
    files.addEventListener("change", function () {
      start(Array.prototype.map.call(files.files, function (file) {
        return { path: file.name, file: file };
      }), false);
    });
    document.addEventListener("dragover", function (event) { event.preventDefault(); });
    document.addEventListener("drop", dropped);
    document.querySelector("[data-name=StartAgain]").addEventListener("click", function () {
      location.reload();
    });
  });

  return {
    noInitialRun: true,
    onRuntimeInitialized: function () { ready(); },
    // A file the program writes, handed to the user as a download.
    offerDownload: function (name, bytes) {
      var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      var link = document.createElement("a");
      link.href = url;
      link.download = name;
      link.style.display = "none";
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      return true;
    },
    onExit: function () {
      document.body.classList.remove("running");
      document.body.classList.add("ended");
      document.getElementById("ended").hidden = false;
      document.querySelector("[data-name=StartAgain]").focus();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); }
  };
})();
