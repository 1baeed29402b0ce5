// The page's side of the web toolkit: the forms and controls as elements of
// the page's desktop (#desktop), their events queued for the C++ loop, and
// the modal boxes. Every element is known to C++ by its number in
// RW.elements. While a modal box is open the forms behind it are inert and
// their events are dropped, as a desktop disables its windows.

var RivureToolkit = {
  $RW: {
    elements: [null],
    queue: [],
    waiter: null,
    modal: 0,
    front: 10,

    desktop: function () {
      return document.getElementById("desktop") || document.body;
    },
    add: function (record) {
      RW.elements.push(record);
      return RW.elements.length - 1;
    },
    // An event for C++: the element's number and the event's kind.
    push: function (id, kind) {
      if (RW.modal > 0) return;
      RW.queue.push(id * 16 + kind);
      if (RW.waiter) {
        var wake = RW.waiter;
        RW.waiter = null;
        RW.resume(wake, RW.queue.shift());
      }
    },
    // Wakes the sleeping C++ stack with value. The program's end (exit
    // called in it) comes back here as ExitStatus, and is no error.
    resume: function (wake, value) {
      try {
        wake(value);
      } catch (error) {
        if (!error || error.name !== "ExitStatus") throw error;
      }
    },
    newText: function (text) {
      var size = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      return pointer;
    },
    // The window font and its stand-ins: the page's own copies first, so
    // that every browser lays the windows out alike.
    family: function (name) {
      var own = '"RIVUre Sans", "FreeSans", "Liberation Sans", Arial, sans-serif';
      return name === "MS Sans Serif" || name === "" ? own : '"' + name + '", ' + own;
    },
    // A memo shows its lines whole where its font would wrap one of them and
    // the narrow stand-in of the same height fits them all; the memo's font
    // stays the one it was given.
    fitMemo: function (record) {
      var node = record.node;
      var room = node.clientWidth - 6;
      if (room <= 0) return;
      RW.canvas = RW.canvas || document.createElement("canvas");
      var context = RW.canvas.getContext("2d");
      var widest = function (family) {
        context.font = (record.pixels || 13) + "px " + family;
        return Math.max.apply(null, node.value.split("\n").map(function (line) {
          return context.measureText(line.replace(/ +$/, "")).width;
        }));
      };
      var given = record.family || node.style.fontFamily;
      var narrow = '"RIVUre Sans Narrow", "Liberation Sans Narrow", ' + given;
      node.style.fontFamily = widest(given) > room && widest(narrow) <= room ? narrow : given;
    },
    cellHeight: function (record) {
      return record.line || Math.ceil((record.pixels || 13) * 1.15);
    },

    // Forms

    bringToFront: function (form) {
      form.node.style.zIndex = String(++RW.front);
    },
    // The controls that take the focus, in tab order: a radio group by its
    // checked button (the first when none is).
    focusables: function (form) {
      var result = [];
      (form.order || []).forEach(function (id) {
        var record = RW.elements[id];
        if (!record || record.disabled) return;
        if (record.kind === 1 || record.kind === 3 || record.kind === 4) result.push(record.focusNode);
        else if (record.kind === 2 && record.inputs.length) {
          var checked = record.inputs.filter(function (input) { return input.checked; })[0];
          result.push(checked || record.inputs[0]);
        }
      });
      return result;
    },
    focusForm: function (form) {
      var last = form.lastFocus;
      var candidates = RW.focusables(form);
      if (last && candidates.indexOf(last) < 0) {
        // A radio button of a group counts as its group.
        var group = last.closest && last.closest(".rw-group");
        last = candidates.filter(function (node) { return group && group.contains(node); })[0];
      }
      var target = last || candidates[0] || form.node;
      target.focus({ preventScroll: true });
    },
    visibleForms: function () {
      return RW.elements.filter(function (record) {
        return record && record.kind === "form" && record.node.style.display !== "none";
      });
    },
    topForm: function () {
      var forms = RW.visibleForms();
      forms.sort(function (a, b) { return Number(b.node.style.zIndex) - Number(a.node.style.zIndex); });
      return forms[0] || null;
    },
    startDrag: function (form, event) {
      if (event.button !== 0 || event.target.closest(".rw-close")) return;
      var startX = event.clientX, startY = event.clientY;
      var left = form.node.offsetLeft, top = form.node.offsetTop;
      var title = event.currentTarget;
      title.setPointerCapture(event.pointerId);
      var move = function (e) {
        form.node.style.left = Math.max(-form.node.offsetWidth + 60, left + e.clientX - startX) + "px";
        form.node.style.top = Math.max(0, top + e.clientY - startY) + "px";
      };
      var stop = function () {
        title.removeEventListener("pointermove", move);
        title.removeEventListener("pointerup", stop);
        title.removeEventListener("pointercancel", stop);
      };
      title.addEventListener("pointermove", move);
      title.addEventListener("pointerup", stop);
      title.addEventListener("pointercancel", stop);
    },

    // Controls

    layoutGroup: function (record) {
      var count = record.inputs.length;
      var width = record.node.offsetWidth || parseInt(record.node.style.width, 10) || 0;
      var height = record.node.offsetHeight || parseInt(record.node.style.height, 10) || 0;
      var text = RW.cellHeight(record);
      record.frame.style.top = Math.floor(text / 2) + "px";
      if (count === 0) return;
      var columns = Math.max(1, record.columns || 1);
      var perColumn = Math.ceil(count / columns);
      var buttonWidth = Math.floor((width - 10) / columns);
      var room = height - text - 5;
      var buttonHeight = Math.max(1, Math.floor(room / perColumn));
      var top = text + 1 + Math.floor((room % perColumn) / 2);
      record.inputs.forEach(function (input, i) {
        var item = input.parentNode.style;
        item.left = 8 + Math.floor(i / perColumn) * buttonWidth + "px";
        item.top = top + (i % perColumn) * buttonHeight + "px";
        item.width = Math.max(1, buttonWidth) + "px";
        item.height = buttonHeight + "px";
      });
    },
    selectRow: function (record, index, scroll) {
      var rows = record.rows;
      if (record.selected >= 0 && rows[record.selected]) {
        rows[record.selected].classList.remove("rw-selected");
        rows[record.selected].setAttribute("aria-selected", "false");
      }
      record.selected = index >= 0 && index < rows.length ? index : -1;
      if (record.selected < 0) {
        record.node.removeAttribute("aria-activedescendant");
        return;
      }
      var row = rows[record.selected];
      row.classList.add("rw-selected");
      row.setAttribute("aria-selected", "true");
      record.node.setAttribute("aria-activedescendant", row.id);
      if (scroll) {
        var list = record.node;
        if (row.offsetTop < list.scrollTop) list.scrollTop = row.offsetTop;
        else if (row.offsetTop + row.offsetHeight > list.scrollTop + list.clientHeight)
          list.scrollTop = row.offsetTop + row.offsetHeight - list.clientHeight;
      }
    },
    listKey: function (record, event) {
      if (record.disabled) return;
      var count = record.rows.length;
      if (count === 0) return;
      var page = Math.max(1, Math.floor(record.node.clientHeight / (record.itemHeight || 20)) - 1);
      var now = record.selected;
      var next = now;
      switch (event.key) {
        case "ArrowDown": next = now < 0 ? 0 : Math.min(count - 1, now + 1); break;
        case "ArrowUp": next = now < 0 ? 0 : Math.max(0, now - 1); break;
        case "Home": next = 0; break;
        case "End": next = count - 1; break;
        case "PageDown": next = Math.min(count - 1, Math.max(0, now) + page); break;
        case "PageUp": next = Math.max(0, now - page); break;
        case " ": next = now < 0 ? 0 : now; break;
        default: return;
      }
      event.preventDefault();
      RW.selectRow(record, next, true);
    },

    // Modal boxes

    openModal: function (name, caption) {
      var desktop = RW.desktop();
      var before = document.activeElement;
      var owner = RW.topForm();
      RW.modal++;
      // The shown forms take no input meanwhile; hidden ones stay as they are.
      var disabled = RW.visibleForms().filter(function (form) { return !form.node.inert; });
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
      return {
        box: box, body: body, buttons: buttons, place: place,
        button: function (text, dataName) {
          var button = document.createElement("button");
          button.type = "button";
          button.className = "rw-button";
          button.textContent = text;
          if (dataName) button.setAttribute("data-name", dataName);
          buttons.appendChild(button);
          return button;
        },
        close: function () {
          overlay.remove();
          RW.modal--;
          disabled.forEach(function (form) { form.node.inert = false; });
          if (before && before.isConnected && before !== document.body) before.focus({ preventScroll: true });
          else if (RW.topForm()) RW.focusForm(RW.topForm());
        }
      };
    },
    // Tab and Shift+Tab go round the box's own controls.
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
        var modal = RW.openModal("MessageBox", caption);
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
        var finished = false;
        var done = function (answer) {
          if (finished) return;
          finished = true;
          modal.close();
          resolve(answer);
        };
        var buttons = answers.map(function (answer) {
          var name = RW.answerNames[answer] || "OK";
          var button = modal.button(name, name);
          button.addEventListener("click", function () { done(answer); });
          return button;
        });
        // Enter presses the focused button (the first to start with), Escape
        // closes the box.
        modal.box.addEventListener("keydown", function (event) {
          if (event.key === "Escape") {
            event.preventDefault();
            done(closed);
          } else if (event.key === "Enter" && buttons.indexOf(event.target) < 0) {
            event.preventDefault();
            done(answers[0]);
          }
        });
        RW.trapFocus(modal.box);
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
        var modal = RW.openModal(name, title || "Save As");
        var input = RW.field(modal, "File name:", "text", "FileName");
        input.spellcheck = false;
        input.value = fileName.replace(/^.*\//, "");
        var note = document.createElement("p");
        note.className = "rw-note";
        note.textContent = "The file is saved where your browser puts downloads.";
        modal.body.appendChild(note);
        var save = modal.button("Save", "Save");
        var cancel = modal.button("Cancel", "Cancel");
        var finish = function (result) {
          modal.close();
          resolve(result);
        };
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
          finish("/downloads/" + chosen);
        };
        save.addEventListener("click", confirm);
        cancel.addEventListener("click", function () { finish(null); });
        modal.box.addEventListener("keydown", function (event) {
          if (event.key === "Escape") {
            event.preventDefault();
            finish(null);
          } else if (event.key === "Enter" && event.target === input) {
            event.preventDefault();
            confirm();
          }
        });
        RW.trapFocus(modal.box);
        modal.place();
        input.focus();
        input.select();
      });
    },
    openDialog: function (name, title, filter) {
      return new Promise(function (resolve) {
        var modal = RW.openModal(name, title || "Open");
        var input = RW.field(modal, "File:", "file", "FileInput");
        var accept = RW.accept(filter);
        if (accept) input.accept = accept;
        var open = modal.button("Open", "Open");
        var cancel = modal.button("Cancel", "Cancel");
        open.disabled = true;
        input.addEventListener("change", function () { open.disabled = !input.files.length; });
        var finished = false;
        var finish = function (result) {
          if (finished) return;
          finished = true;
          modal.close();
          resolve(result);
        };
        open.addEventListener("click", function () {
          var file = input.files[0];
          if (!file) return;
          open.disabled = true;
          file.arrayBuffer().then(function (bytes) {
            var path = "/picked/" + file.name.replace(/[\/\\]/g, "_");
            FS.mkdirTree("/picked");
            FS.writeFile(path, new Uint8Array(bytes));
            finish(path);
          }, function () { finish(null); });
        });
        cancel.addEventListener("click", function () { finish(null); });
        modal.box.addEventListener("keydown", function (event) {
          if (event.key === "Escape") {
            event.preventDefault();
            finish(null);
          }
        });
        RW.trapFocus(modal.box);
        modal.place();
        input.focus();
      });
    }
  },

  rivure_form_create__deps: ["$RW"],
  rivure_form_create: function () {
    var node = document.createElement("div");
    node.className = "rw-form";
    node.style.display = "none";
    node.setAttribute("role", "dialog");
    var title = document.createElement("div");
    title.className = "rw-title";
    var caption = document.createElement("span");
    caption.className = "rw-title-text";
    var close = document.createElement("button");
    close.type = "button";
    close.className = "rw-close";
    close.setAttribute("aria-label", "Close");
    close.tabIndex = -1;
    close.textContent = "\u2715";
    title.appendChild(caption);
    title.appendChild(close);
    var client = document.createElement("div");
    client.className = "rw-client";
    node.appendChild(title);
    node.appendChild(client);
    var record = { kind: "form", node: node, caption: caption, client: client, order: [], lastFocus: null };
    var id = RW.add(record);
    caption.id = "rw-caption-" + id;
    node.setAttribute("aria-labelledby", caption.id);
    close.addEventListener("click", function () { RW.push(id, 3); });
    title.addEventListener("pointerdown", function (event) { RW.startDrag(record, event); });
    node.addEventListener("pointerdown", function () { RW.bringToFront(record); }, true);
    node.addEventListener("focusin", function (event) {
      RW.bringToFront(record);
      if (client.contains(event.target)) record.lastFocus = event.target;
    });
    node.addEventListener("keydown", function (event) {
      if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
      var all = RW.focusables(record);
      event.preventDefault();
      if (!all.length) return;
      var at = -1;
      all.forEach(function (candidate, i) {
        var owner = candidate.closest(".rw-group") || candidate;
        if (owner.contains(document.activeElement)) at = i;
      });
      var next = event.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) : (at + 1) % all.length;
      all[next].focus();
    });
    RW.desktop().appendChild(node);
    return id;
  },

  rivure_element_create__deps: ["$RW"],
  rivure_element_create: function (form, kind) {
    var owner = RW.elements[form];
    var record = { kind: kind, form: form, disabled: false, pixels: 13 };
    var node;
    var id = RW.elements.length;
    switch (kind) {
      case 0:
        node = document.createElement("span");
        node.className = "rw-label";
        break;
      case 1:
        node = document.createElement("button");
        node.type = "button";
        node.className = "rw-button";
        node.addEventListener("click", function () { RW.push(id, 1); });
        // One press is one click, however long Enter is held.
        node.addEventListener("keydown", function (event) {
          if (event.key === "Enter" && event.repeat) event.preventDefault();
        });
        record.focusNode = node;
        break;
      case 2:
        node = document.createElement("div");
        node.className = "rw-group";
        node.setAttribute("role", "radiogroup");
        record.frame = document.createElement("div");
        record.frame.className = "rw-frame";
        record.legend = document.createElement("span");
        record.legend.className = "rw-legend";
        record.legend.id = "rw-legend-" + id;
        node.setAttribute("aria-labelledby", record.legend.id);
        node.appendChild(record.frame);
        node.appendChild(record.legend);
        record.inputs = [];
        record.columns = 1;
        break;
      case 3:
        node = document.createElement("div");
        node.className = "rw-list";
        node.setAttribute("role", "listbox");
        node.tabIndex = 0;
        record.rows = [];
        record.selected = -1;
        record.itemHeight = 20;
        node.addEventListener("keydown", function (event) { RW.listKey(record, event); });
        node.addEventListener("mousedown", function (event) {
          if (record.disabled) return;
          var row = event.target.closest(".rw-row");
          if (row) RW.selectRow(record, record.rows.indexOf(row), true);
        });
        record.focusNode = node;
        break;
      case 4:
        node = document.createElement("textarea");
        node.className = "rw-memo";
        node.spellcheck = false;
        node.wrap = "soft";
        record.focusNode = node;
        break;
    }
    record.node = node;
    RW.add(record);
    owner.client.appendChild(node);
    return id;
  },

  rivure_element_destroy__deps: ["$RW"],
  rivure_element_destroy: function (id) {
    var record = RW.elements[id];
    if (!record) return;
    record.node.remove();
    RW.elements[id] = null;
  },

  rivure_element_set_name__deps: ["$RW"],
  rivure_element_set_name: function (id, name) {
    var record = RW.elements[id];
    var text = UTF8ToString(name);
    if (record && text) record.node.setAttribute("data-name", text);
  },

  rivure_element_set_text__deps: ["$RW"],
  rivure_element_set_text: function (id, text) {
    var record = RW.elements[id];
    var value = UTF8ToString(text);
    if (record.kind === "form") record.caption.textContent = value;
    else if (record.kind === 2) record.legend.textContent = value;
    else if (record.kind === 4) record.node.value = value;
    else record.node.textContent = value;
  },

  rivure_element_text__deps: ["$RW", "malloc"],
  rivure_element_text: function (id) {
    var record = RW.elements[id];
    var value = record.kind === "form" ? record.caption.textContent
      : record.kind === 2 ? record.legend.textContent
      : record.kind === 4 ? record.node.value : record.node.textContent;
    return RW.newText(value);
  },

  rivure_element_set_bounds__deps: ["$RW"],
  rivure_element_set_bounds: function (id, left, top, width, height) {
    var record = RW.elements[id];
    var style = record.node.style;
    style.left = left + "px";
    style.top = top + "px";
    if (record.kind === 0 && record.fitted) return;
    style.height = height + "px";
    style.width = width + "px";
    if (record.kind === 2) RW.layoutGroup(record);
  },

  rivure_element_measure__deps: ["$RW"],
  rivure_element_measure: function (id, what) {
    var record = RW.elements[id];
    var node = record.node;
    // A label sized to its text in a form not yet shown: measured as its
    // text would be drawn.
    if (record.kind === 0 && record.fitted && node.offsetParent === null && what >= 2) {
      if (what === 3) return record.line || Math.ceil((record.pixels || 13) * 1.15);
      RW.canvas = RW.canvas || document.createElement("canvas");
      var context = RW.canvas.getContext("2d");
      context.font = (record.pixels || 13) + "px " + node.style.fontFamily;
      return Math.ceil(context.measureText(node.textContent).width);
    }
    switch (what) {
      case 0: return parseInt(node.style.left, 10) || 0;
      case 1: return parseInt(node.style.top, 10) || 0;
      case 2: return node.offsetWidth || parseInt(node.style.width, 10) || 0;
      default: return node.offsetHeight || parseInt(node.style.height, 10) || 0;
    }
  },

  rivure_element_set_enabled__deps: ["$RW"],
  rivure_element_set_enabled: function (id, enabled) {
    var record = RW.elements[id];
    // A control disabled while it has the focus gives it to the next tab
    // stop first: a disabled element would drop it to the page.
    var next = null;
    if (!enabled && !record.disabled && record.node.contains(document.activeElement) && record.form) {
      var form = RW.elements[record.form];
      var all = RW.focusables(form);
      var at = -1;
      all.forEach(function (candidate, i) { if (record.node.contains(candidate)) at = i; });
      for (var step = 1; step < all.length && next === null; ++step) {
        var candidate = all[(at + step) % all.length];
        if (!record.node.contains(candidate)) next = candidate;
      }
    }
    record.disabled = !enabled;
    var node = record.node;
    if (record.kind === 1 || record.kind === 4) node.disabled = !enabled;
    if (record.kind === 2) record.inputs.forEach(function (input) { input.disabled = !enabled; });
    if (record.kind === 3) node.tabIndex = enabled ? 0 : -1;
    node.classList.toggle("rw-disabled", !enabled);
    if (!enabled) node.setAttribute("aria-disabled", "true");
    else node.removeAttribute("aria-disabled");
    if (next) next.focus({ preventScroll: true });
  },

  rivure_element_enabled__deps: ["$RW"],
  rivure_element_enabled: function (id) {
    return RW.elements[id].disabled ? 0 : 1;
  },

  rivure_element_set_font__deps: ["$RW"],
  rivure_element_set_font: function (id, family, pixels, line, color) {
    var record = RW.elements[id];
    var style = record.node.style;
    style.fontFamily = record.family = RW.family(UTF8ToString(family));
    style.fontSize = pixels + "px";
    record.line = line;
    if (record.kind === 0) style.lineHeight = line + "px";
    style.color = color < 0 ? "" : "#" + ("00000" + color.toString(16)).slice(-6);
    record.pixels = pixels;
    if (record.kind === 2) RW.layoutGroup(record);
  },

  rivure_element_fit_text__deps: ["$RW"],
  rivure_element_fit_text: function (id) {
    var record = RW.elements[id];
    record.fitted = true;
    record.node.style.width = "auto";
    record.node.style.height = "auto";
  },

  rivure_items_clear__deps: ["$RW"],
  rivure_items_clear: function (id) {
    var record = RW.elements[id];
    if (record.kind === 2) {
      record.inputs.forEach(function (input) { input.parentNode.remove(); });
      record.inputs = [];
    } else {
      record.rows.forEach(function (row) { row.remove(); });
      record.rows = [];
      record.selected = -1;
      record.node.removeAttribute("aria-activedescendant");
      record.node.scrollTop = 0;
    }
  },

  rivure_items_add__deps: ["$RW"],
  rivure_items_add: function (id, text) {
    var record = RW.elements[id];
    var value = UTF8ToString(text);
    if (record.kind === 2) {
      var item = document.createElement("label");
      item.className = "rw-radio";
      var input = document.createElement("input");
      input.type = "radio";
      input.name = "rw-group-" + id;
      input.disabled = record.disabled;
      input.addEventListener("change", function () { RW.push(id, 2); });
      var caption = document.createElement("span");
      caption.textContent = value;
      item.appendChild(input);
      item.appendChild(caption);
      record.node.appendChild(item);
      record.inputs.push(input);
      RW.layoutGroup(record);
    } else {
      var row = document.createElement("div");
      row.className = "rw-row";
      row.setAttribute("role", "option");
      row.setAttribute("aria-selected", "false");
      row.id = "rw-" + id + "-" + record.rows.length;
      row.style.height = row.style.lineHeight = record.itemHeight + "px";
      row.textContent = value;
      record.node.appendChild(row);
      record.rows.push(row);
    }
  },

  rivure_items_count__deps: ["$RW"],
  rivure_items_count: function (id) {
    var record = RW.elements[id];
    return record.kind === 2 ? record.inputs.length : record.rows.length;
  },

  rivure_item__deps: ["$RW", "malloc"],
  rivure_item: function (id, index) {
    var record = RW.elements[id];
    var all = record.kind === 2 ? record.inputs.map(function (input) { return input.nextSibling; }) : record.rows;
    return RW.newText(index >= 0 && index < all.length ? all[index].textContent : "");
  },

  rivure_item_index__deps: ["$RW"],
  rivure_item_index: function (id) {
    var record = RW.elements[id];
    if (record.kind === 2) {
      for (var i = 0; i < record.inputs.length; ++i) if (record.inputs[i].checked) return i;
      return -1;
    }
    return record.selected;
  },

  rivure_set_item_index__deps: ["$RW"],
  rivure_set_item_index: function (id, index) {
    var record = RW.elements[id];
    if (record.kind === 2)
      record.inputs.forEach(function (input, i) { input.checked = i === index; });
    else RW.selectRow(record, index, true);
  },

  rivure_set_columns__deps: ["$RW"],
  rivure_set_columns: function (id, columns) {
    var record = RW.elements[id];
    record.columns = columns;
    RW.layoutGroup(record);
  },

  rivure_set_item_height__deps: ["$RW"],
  rivure_set_item_height: function (id, height) {
    var record = RW.elements[id];
    record.itemHeight = height;
    record.rows.forEach(function (row) { row.style.height = row.style.lineHeight = height + "px"; });
  },

  rivure_set_scroll_bars__deps: ["$RW"],
  rivure_set_scroll_bars: function (id, vertical) {
    RW.elements[id].node.style.overflowY = vertical ? "scroll" : "hidden";
  },

  rivure_set_tab_order__deps: ["$RW"],
  rivure_set_tab_order: function (form, elements, count) {
    var record = RW.elements[form];
    // The elements follow in the page in this order, for the reading order;
    // where they overlap, one earlier lies above one later, as the first tab
    // stop lies above the rest on the desktop.
    record.order = [];
    for (var i = 0; i < count; ++i) {
      var id = HEAP32[(elements >> 2) + i];
      record.order.push(id);
      record.client.appendChild(RW.elements[id].node);
      RW.elements[id].node.style.zIndex = String(count - i);
    }
  },

  rivure_form_set_bounds__deps: ["$RW"],
  rivure_form_set_bounds: function (form, left, top, width, height) {
    var style = RW.elements[form].node.style;
    style.left = left + "px";
    style.top = top + "px";
    style.width = width + "px";
    style.height = height + "px";
  },

  rivure_form_show__deps: ["$RW"],
  rivure_form_show: function (form, centred) {
    var record = RW.elements[form];
    var node = record.node;
    node.style.display = "";
    if (centred) {
      var desktop = RW.desktop();
      node.style.left = Math.max(0, Math.floor((desktop.clientWidth - node.offsetWidth) / 2)) + "px";
      node.style.top = Math.max(0, Math.floor((desktop.clientHeight - node.offsetHeight) / 2)) + "px";
    }
    record.order.forEach(function (id) {
      if (RW.elements[id] && RW.elements[id].kind === 4) RW.fitMemo(RW.elements[id]);
    });
    RW.bringToFront(record);
    if (RW.modal === 0) RW.focusForm(record);
  },

  rivure_form_hide__deps: ["$RW"],
  rivure_form_hide: function (form) {
    var record = RW.elements[form];
    var hadFocus = record.node.contains(document.activeElement);
    record.node.style.display = "none";
    if (hadFocus && RW.topForm() && RW.modal === 0) RW.focusForm(RW.topForm());
  },

  rivure_form_visible__deps: ["$RW"],
  rivure_form_visible: function (form) {
    return RW.elements[form].node.style.display === "none" ? 0 : 1;
  },

  rivure_next_event__deps: ["$RW"],
  rivure_next_event: function () {
    return Asyncify.handleSleep(function (wake) {
      if (RW.queue.length) wake(RW.queue.shift());
      else RW.waiter = wake;
    });
  },

  rivure_waiting_event__deps: ["$RW"],
  rivure_waiting_event: function () {
    return RW.queue.length ? RW.queue.shift() : 0;
  },

  rivure_message_box__deps: ["$RW"],
  rivure_message_box: function (text, caption, icon, answers, closed) {
    var message = UTF8ToString(text), title = UTF8ToString(caption);
    var buttons = UTF8ToString(answers).split(",").map(Number);
    return Asyncify.handleSleep(function (wake) {
      RW.messageBox(message, title, icon, buttons, closed).then(function (button) { RW.resume(wake, button); });
    });
  },

  rivure_file_dialog__deps: ["$RW", "$FS", "malloc"],
  rivure_file_dialog: function (save, name, title, filter, fileName) {
    var component = UTF8ToString(name), caption = UTF8ToString(title);
    var masks = UTF8ToString(filter), current = UTF8ToString(fileName);
    return Asyncify.handleSleep(function (wake) {
      var shown = save ? RW.saveDialog(component, caption, current) : RW.openDialog(component, caption, masks);
      shown.then(function (chosen) { RW.resume(wake, chosen === null ? 0 : RW.newText(chosen)); });
    });
  }
};

mergeInto(LibraryManager.library, RivureToolkit);
