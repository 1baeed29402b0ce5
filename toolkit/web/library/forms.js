// The page's side of the web toolkit's forms: a form is an element with a
// title bar (its caption, a close box that raises the Close event, dragged
// to move the form) and a client area that holds its controls. The focus goes
// round the form's controls in their tab order.

mergeInto(LibraryManager.library, {
  $RWForms__deps: ["$RW"],
  $RWForms: {
    front: 10,

    bringToFront: function (form) {
      form.node.style.zIndex = String(++RWForms.front);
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
      var candidates = RWForms.focusables(form);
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
      var forms = RWForms.visibleForms();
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
  },

  rivure_form_create__deps: ["$RW", "$RWForms"],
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
    title.addEventListener("pointerdown", function (event) { RWForms.startDrag(record, event); });
    node.addEventListener("pointerdown", function () { RWForms.bringToFront(record); }, true);
    node.addEventListener("focusin", function (event) {
      RWForms.bringToFront(record);
      if (client.contains(event.target)) record.lastFocus = event.target;
    });
    node.addEventListener("keydown", function (event) {
      if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
      var all = RWForms.focusables(record);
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

  rivure_form_show__deps: ["$RW", "$RWForms", "$RWControls"],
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
      if (RW.elements[id] && RW.elements[id].kind === 4) RWControls.fitMemo(RW.elements[id]);
    });
    RWForms.bringToFront(record);
    if (RW.modal === 0) RWForms.focusForm(record);
  },

  rivure_form_hide__deps: ["$RW", "$RWForms"],
  rivure_form_hide: function (form) {
    var record = RW.elements[form];
    var hadFocus = record.node.contains(document.activeElement);
    record.node.style.display = "none";
    if (hadFocus && RWForms.topForm() && RW.modal === 0) RWForms.focusForm(RWForms.topForm());
  },

  rivure_form_visible__deps: ["$RW"],
  rivure_form_visible: function (form) {
    return RW.elements[form].node.style.display === "none" ? 0 : 1;
  },
});
