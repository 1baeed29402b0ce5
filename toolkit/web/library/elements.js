// The page's side of the web toolkit (with forms.js, controls.js and
// dialogs.js): the forms and controls as elements of the page's desktop
// (#desktop), their events queued for the C++ loop. Every element is known to
// C++ by its number in RW.elements. While a modal box is open (RW.modal) the
// forms behind it are inert and their events are dropped, as a desktop
// disables its windows.

mergeInto(LibraryManager.library, {
  $RW: {
    elements: [null],
    queue: [],
    waiter: null,
    modal: 0,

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

  rivure_element_set_bounds__deps: ["$RW", "$RWControls"],
  rivure_element_set_bounds: function (id, left, top, width, height) {
    var record = RW.elements[id];
    var style = record.node.style;
    style.left = left + "px";
    style.top = top + "px";
    if (record.kind === 0 && record.fitted) return;
    style.height = height + "px";
    style.width = width + "px";
    if (record.kind === 2) RWControls.layoutGroup(record);
  },

  rivure_element_measure__deps: ["$RW", "$RWControls"],
  rivure_element_measure: function (id, what) {
    var record = RW.elements[id];
    var node = record.node;
    // A label sized to its text in a form not yet shown: measured as its
    // text would be drawn.
    if (record.kind === 0 && record.fitted && node.offsetParent === null && what >= 2) {
      if (what === 3) return RWControls.cellHeight(record);
      return Math.ceil(RWControls.textWidth(record, node.style.fontFamily, node.textContent));
    }
    switch (what) {
      case 0: return parseInt(node.style.left, 10) || 0;
      case 1: return parseInt(node.style.top, 10) || 0;
      case 2: return node.offsetWidth || parseInt(node.style.width, 10) || 0;
      default: return node.offsetHeight || parseInt(node.style.height, 10) || 0;
    }
  },

  rivure_element_set_enabled__deps: ["$RW", "$RWForms"],
  rivure_element_set_enabled: function (id, enabled) {
    var record = RW.elements[id];
    // A control disabled while it has the focus gives it to the next tab
    // stop first: a disabled element would drop it to the page.
    var next = null;
    if (!enabled && !record.disabled && record.node.contains(document.activeElement) && record.form) {
      var form = RW.elements[record.form];
      var all = RWForms.focusables(form);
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
});
