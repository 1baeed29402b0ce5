// The page's side of the web toolkit's modal boxes: the message box and the
// file dialogs. Each sleeps the C++ stack (Asyncify) until it is answered.

mergeInto(LibraryManager.library, {
  $RWDialogs__deps: ["$RW", "$RWForms"],
  $RWDialogs: {
    // A modal box over the desktop, its buttons below its body.
    // finish(answer) closes it and calls resolve with answer, once; Escape
    // finishes it with closed. Tab and Shift+Tab go round the box's own
    // controls.
    openModal: function (name, caption, closed, resolve) {
      var desktop = RW.desktop();
      var before = document.activeElement;
      var owner = RWForms.topForm();
      RW.modal++;
      // The shown forms take no input meanwhile; hidden ones stay as they are.
      var disabled = RWForms.visibleForms().filter(function (form) { return !form.node.inert; });
      disabled.forEach(function (form) { form.node.inert = true; });
      var overlay = document.createElement("div");
      overlay.className = "rw-overlay";
      var box = document.createElement("div");
      box.className = "rw-modal";
      box.setAttribute("role", "dialog");
      box.setAttribute("aria-modal", "true");
      if (name) box.setAttribute("data-name", name);
      var title = document.createElement("div");
      title.className = "rw-title";
      title.id = "rw-modal-title-" + RW.modal;
      title.textContent = caption;
      box.setAttribute("aria-labelledby", title.id);
      var body = document.createElement("div");
      body.className = "rw-modal-body";
      var buttons = document.createElement("div");
      buttons.className = "rw-modal-buttons";
      box.appendChild(title);
      box.appendChild(body);
      box.appendChild(buttons);
      overlay.appendChild(box);
      desktop.appendChild(overlay);
      var place = function () {
        var width = box.offsetWidth, height = box.offsetHeight;
        var left, top;
        if (owner) {
          left = owner.node.offsetLeft + (owner.node.offsetWidth - width) / 2;
          top = owner.node.offsetTop + (owner.node.offsetHeight - height) / 2;
        } else {
          left = (desktop.clientWidth - width) / 2;
          top = (desktop.clientHeight - height) / 2;
        }
        box.style.left = Math.max(0, Math.floor(left)) + "px";
        box.style.top = Math.max(0, Math.floor(top)) + "px";
        // For whoever watches the page (a test's harness), once it is shown.
        if (typeof Module["onModalShown"] === "function")
          setTimeout(function () { Module["onModalShown"](box); }, 0);
      };
      var finished = false;
      var finish = function (answer) {
        if (finished) return;
        finished = true;
        overlay.remove();
        RW.modal--;
        disabled.forEach(function (form) { form.node.inert = false; });
        if (before && before.isConnected && before !== document.body) before.focus({ preventScroll: true });
        else if (RWForms.topForm()) RWForms.focusForm(RWForms.topForm());
        resolve(answer);
      };
      box.addEventListener("keydown", function (event) {
        if (event.key === "Escape") {
          event.preventDefault();
          finish(closed);
        }
      });
      RWDialogs.trapFocus(box);
      return {
        box: box, body: body, place: place, finish: finish,
        button: function (text, dataName) {
          var button = document.createElement("button");
          button.type = "button";
          button.className = "rw-button";
          button.textContent = text;
          if (dataName) button.setAttribute("data-name", dataName);
          buttons.appendChild(button);
          return button;
        }
      };
    },
    trapFocus: function (box) {
      box.addEventListener("keydown", function (event) {
        if (event.key !== "Tab") return;
        var all = Array.prototype.filter.call(box.querySelectorAll("button, input"), function (node) {
          return !node.disabled;
        });
        if (!all.length) return;
        var at = all.indexOf(document.activeElement);
        var next = event.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) : (at + 1) % all.length;
        all[next].focus();
        event.preventDefault();
      });
    },
    // The buttons' words by their answers.
    answerNames: { 1: "OK", 2: "Cancel", 4: "Retry", 6: "Yes", 7: "No" },
    messageBox: function (text, caption, icon, answers, closed) {
      return new Promise(function (resolve) {
        var modal = RWDialogs.openModal("MessageBox", caption, closed, resolve);
        modal.box.classList.add("rw-message");
        if (icon === 0x10 || icon === 0x30 || icon === 0x40) {
          var mark = document.createElement("span");
          mark.className = "rw-icon rw-icon-" + (icon === 0x10 ? "error" : icon === 0x30 ? "warning" : "information");
          mark.setAttribute("aria-hidden", "true");
          mark.textContent = icon === 0x10 ? "\u2716" : icon === 0x30 ? "!" : "i";
          modal.body.appendChild(mark);
        }
        var message = document.createElement("p");
        message.className = "rw-message-text";
        message.textContent = text;
        modal.body.appendChild(message);
        modal.box.setAttribute("aria-describedby", (message.id = "rw-message-" + RW.modal));
        var buttons = answers.map(function (answer) {
          var name = RWDialogs.answerNames[answer] || "OK";
          var button = modal.button(name, name);
          button.addEventListener("click", function () { modal.finish(answer); });
          return button;
        });
        // Enter presses the focused button (the first to start with).
        modal.box.addEventListener("keydown", function (event) {
          if (event.key === "Enter" && buttons.indexOf(event.target) < 0) {
            event.preventDefault();
            modal.finish(answers[0]);
          }
        });
        modal.place();
        buttons[0].focus();
      });
    },
    // The masks of a filter ("Eqp files (*.eqp)|*.eqp|All files (*.*)|*.*")
    // as an input's accept list; empty when any file will do.
    accept: function (filter) {
      var parts = filter.split("|");
      var masks = [];
      for (var i = 1; i < parts.length; i += 2)
        parts[i].split(";").forEach(function (mask) { masks.push(mask.trim()); });
      if (!masks.length || masks.some(function (mask) { return mask === "*" || mask === "*.*"; })) return "";
      return masks.map(function (mask) { return mask.replace(/^\*/, ""); }).join(",");
    },
    // A labelled input of a dialog's body.
    field: function (modal, text, type, dataName) {
      var label = document.createElement("label");
      label.className = "rw-field";
      label.textContent = text;
      var input = document.createElement("input");
      input.type = type;
      input.setAttribute("data-name", dataName);
      label.appendChild(input);
      modal.body.appendChild(label);
      return input;
    },
    saveDialog: function (name, title, fileName) {
      return new Promise(function (resolve) {
        var modal = RWDialogs.openModal(name, title || "Save As", null, resolve);
        var input = RWDialogs.field(modal, "File name:", "text", "FileName");
        input.spellcheck = false;
        input.value = fileName.replace(/^.*\//, "");
        var note = document.createElement("p");
        note.className = "rw-note";
        note.textContent = "The file is saved where your browser puts downloads.";
        modal.body.appendChild(note);
        var save = modal.button("Save", "Save");
        var cancel = modal.button("Cancel", "Cancel");
        var confirm = function () {
          var chosen = input.value.trim();
          if (chosen === "" || chosen === "." || chosen === ".." || /[\/\\\u0000-\u001f]/.test(chosen)) {
            note.textContent = chosen === "" ? "Type a name for the file." :
              "A file name cannot hold / or \\ or control characters.";
            note.classList.add("rw-warning");
            input.focus();
            return;
          }
          FS.mkdirTree("/downloads");
          modal.finish("/downloads/" + chosen);
        };
        save.addEventListener("click", confirm);
        cancel.addEventListener("click", function () { modal.finish(null); });
        modal.box.addEventListener("keydown", function (event) {
          if (event.key === "Enter" && event.target === input) {
            event.preventDefault();
            confirm();
          }
        });
        modal.place();
        input.focus();
        input.select();
      });
    },
    openDialog: function (name, title, filter) {
      return new Promise(function (resolve) {
        var modal = RWDialogs.openModal(name, title || "Open", null, resolve);
        var input = RWDialogs.field(modal, "File:", "file", "FileInput");
        var accept = RWDialogs.accept(filter);
        if (accept) input.accept = accept;
        var open = modal.button("Open", "Open");
        var cancel = modal.button("Cancel", "Cancel");
        open.disabled = true;
        input.addEventListener("change", function () { open.disabled = !input.files.length; });
        open.addEventListener("click", function () {
          var file = input.files[0];
          if (!file) return;
          open.disabled = true;
          file.arrayBuffer().then(function (bytes) {
            var path = "/picked/" + file.name.replace(/[\/\\]/g, "_");
            FS.mkdirTree("/picked");
            FS.writeFile(path, new Uint8Array(bytes));
            modal.finish(path);
          }, function () { modal.finish(null); });
        });
        cancel.addEventListener("click", function () { modal.finish(null); });
        modal.place();
        input.focus();
      });
    }
  },

  rivure_message_box__deps: ["$RW", "$RWDialogs"],
  rivure_message_box: function (text, caption, icon, answers, closed) {
    var message = UTF8ToString(text), title = UTF8ToString(caption);
    var buttons = UTF8ToString(answers).split(",").map(Number);
    return Asyncify.handleSleep(function (wake) {
      RWDialogs.messageBox(message, title, icon, buttons, closed).then(function (button) { RW.resume(wake, button); });
    });
  },

  rivure_file_dialog__deps: ["$RW", "$RWDialogs", "$FS", "malloc"],
  rivure_file_dialog: function (save, name, title, filter, fileName) {
    var component = UTF8ToString(name), caption = UTF8ToString(title);
    var masks = UTF8ToString(filter), current = UTF8ToString(fileName);
    return Asyncify.handleSleep(function (wake) {
      var shown = save ? RWDialogs.saveDialog(component, caption, current) : RWDialogs.openDialog(component, caption, masks);
      shown.then(function (chosen) { RW.resume(wake, chosen === null ? 0 : RW.newText(chosen)); });
    });
  }
});
