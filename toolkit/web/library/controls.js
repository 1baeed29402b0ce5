// The page's side of the web toolkit's controls: the elements of each kind
// (web_support.h's Kind), their fonts, items and layout.

mergeInto(LibraryManager.library, {
  $RWControls__deps: ["$RW"],
  $RWControls: {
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
      var widest = function (family) {
        return Math.max.apply(null, node.value.split("\n").map(function (line) {
          return RWControls.textWidth(record, family, line.replace(/ +$/, ""));
        }));
      };
      var given = record.family || node.style.fontFamily;
      var narrow = '"RIVUre Sans Narrow", "Liberation Sans Narrow", ' + given;
      node.style.fontFamily = widest(given) > room && widest(narrow) <= room ? narrow : given;
    },
    // The width of text in family at the element's font size, as the page
    // draws it.
    textWidth: function (record, family, text) {
      RWControls.canvas = RWControls.canvas || document.createElement("canvas");
      var context = RWControls.canvas.getContext("2d");
      context.font = (record.pixels || 13) + "px " + family;
      return context.measureText(text).width;
    },
    cellHeight: function (record) {
      return record.line || Math.ceil((record.pixels || 13) * 1.15);
    },

    layoutGroup: function (record) {
      var count = record.inputs.length;
      var width = record.node.offsetWidth || parseInt(record.node.style.width, 10) || 0;
      var height = record.node.offsetHeight || parseInt(record.node.style.height, 10) || 0;
      var text = RWControls.cellHeight(record);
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
      RWControls.selectRow(record, next, true);
    },
  },

  rivure_element_create__deps: ["$RW", "$RWControls"],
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
        node.addEventListener("keydown", function (event) { RWControls.listKey(record, event); });
        node.addEventListener("mousedown", function (event) {
          if (record.disabled) return;
          var row = event.target.closest(".rw-row");
          if (row) RWControls.selectRow(record, record.rows.indexOf(row), true);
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

  rivure_element_set_font__deps: ["$RW", "$RWControls"],
  rivure_element_set_font: function (id, family, pixels, line, color) {
    var record = RW.elements[id];
    var style = record.node.style;
    style.fontFamily = record.family = RWControls.family(UTF8ToString(family));
    style.fontSize = pixels + "px";
    record.line = line;
    if (record.kind === 0) style.lineHeight = line + "px";
    style.color = color < 0 ? "" : "#" + ("00000" + color.toString(16)).slice(-6);
    record.pixels = pixels;
    if (record.kind === 2) RWControls.layoutGroup(record);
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

  rivure_items_add__deps: ["$RW", "$RWControls"],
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
      RWControls.layoutGroup(record);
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

  rivure_set_item_index__deps: ["$RW", "$RWControls"],
  rivure_set_item_index: function (id, index) {
    var record = RW.elements[id];
    if (record.kind === 2)
      record.inputs.forEach(function (input, i) { input.checked = i === index; });
    else RWControls.selectRow(record, index, true);
  },

  rivure_set_columns__deps: ["$RW", "$RWControls"],
  rivure_set_columns: function (id, columns) {
    var record = RW.elements[id];
    record.columns = columns;
    RWControls.layoutGroup(record);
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
});
