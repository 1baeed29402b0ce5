// A user's session with the editor's page in a real browser, driven with the
// mouse and the keyboard through puppeteer-core, on generated games:
//
//   node session.mjs chromium|firefox PAGE_DIR TOOLS_DIR WORK_DIR
//
// PAGE_DIR holds the built page, served here on the loopback; TOOLS_DIR holds make-demo-game, pgdlist
// and pgdpatch of a native build. Chromium is given the game through the
// folder input (GameFolder), Firefox through the files input (GameFiles),
// whose driver cannot set a folder. The session: the window's initial state
// and layout, Remove by the mouse, country and class by the mouse, the
// keyboard through and within the groups and the lists, Add by the keyboard,
// Write through the save dialog (the download must be byte for byte what
// pgdlist lists after pgdpatch applied the same edit), the help window,
// closing; then, in Chromium, the failure paths: no game executable, no
// equipment file (the open dialog, cancelled and answered), one too large. The page must
// make no request after its own files. Prints one "ok" or "FAIL" line per
// check; exits 1 when one failed. A screenshot of the main window goes to
// WORK_DIR/main-window-web.png.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [engine, pageDir, toolsDir, workDir] = process.argv.slice(2);
if (!["chromium", "firefox"].includes(engine) || !workDir) {
  console.error("usage: node session.mjs chromium|firefox PAGE_DIR TOOLS_DIR WORK_DIR");
  process.exit(2);
}
fs.rmSync(workDir, { recursive: true, force: true });
fs.mkdirSync(workDir, { recursive: true });
const tool = (name) => path.join(toolsDir, name);

let failures = 0;
const check = (what, ok, detail) => {
  console.log(`${ok ? "ok" : "FAIL"} - ${engine}: ${what}`);
  if (!ok) {
    failures++;
    if (detail !== undefined) console.log(`    # ${JSON.stringify(detail).slice(0, 600)}`);
  }
};
const equal = (what, actual, expected) =>
  check(what, JSON.stringify(actual) === JSON.stringify(expected), { actual, expected });

// ---------------------------------------------------------------------------
// The games, and what the session must write.

const game = path.join(workDir, "PG");
execFileSync(tool("make-demo-game"), [game]);
const exe = path.join(game, "Exe", "Panzer.exe");
const eqp = path.join(game, "Dat", "Panzequp.eqp");
const original = execFileSync(tool("pgdlist"), ["--game", game]);

// The catalogue: unit n is the 50-byte record at 2 + 50 n (name at 0, class
// code at 20), up to the first record without a name.
const catalogue = fs.readFileSync(eqp);
const units = [];
for (let n = 1; 2 + 50 * (n + 1) <= catalogue.length; ++n) {
  const record = catalogue.subarray(2 + 50 * n, 2 + 50 * (n + 1));
  if (record[0] === 0) break;
  const end = record.indexOf(0);
  units.push({ number: n, name: record.subarray(0, end < 0 || end > 20 ? 20 : end), code: record[20] });
}
// Names as the windows show them: the game's bytes are code page 1252 (by
// this table: Node's own decoder of that name reads ISO 8859-1).
const CP1252 = "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";
const shown = (bytes) => [...bytes].map((byte) =>
  byte >= 0x80 && byte < 0xa0 ? CP1252[byte - 0x80] : String.fromCharCode(byte)).join("");
const unitsOfCode = (code) => units.filter((unit) => unit.code === code);

// The listing as lines of bytes (latin1 strings keep every byte).
const lines = original.toString("latin1").split("\r\n");
const listOf = (country, heading) => {
  let inCountry = false, inList = false;
  const names = [];
  for (const line of lines) {
    if (line === country) { inCountry = true; continue; }
    if (line === "") inCountry = false;
    if (inCountry && /^  [^ ]/.test(line)) { inList = line === `  ${heading} `; continue; }
    if (inCountry && inList && /^     [0-9]/.test(line)) names.push(line.slice(9));
  }
  return names;
};
const latin1 = (text) => Buffer.from(text, "latin1");
const usedSlots = lines.filter((line) => /^     [0-9]/.test(line)).length;
const FREE = 451 - usedSlots;
const TRANSPORT = 15, ADD_ROW = 1;
const added = unitsOfCode(TRANSPORT)[ADD_ROW];
const germanInfantry = listOf("Germany", "Infantry");
const sovietTransport = listOf("Soviet Union", "Transport");

// The edit: Germany's first infantry unit out, the added unit last in the
// Soviet Union's transports.
const expected = [];
{
  let country = "", heading = "", first = false, pending = false;
  const flush = () => {
    if (pending) expected.push(`     ${String(added.number).padStart(3, "0")} ${added.name.toString("latin1")}`);
    pending = false;
  };
  for (const line of lines.slice(0, -1)) {
    if (/^[^ ]/.test(line) && line !== "") country = line;
    if (/^  [^ ]/.test(line)) { flush(); heading = line; first = true; }
    if (line === "" || line === "END") flush();
    if (/^     [0-9]/.test(line) && country === "Germany" && heading === "  Infantry " && first) {
      first = false;
      continue;
    }
    expected.push(line);
    if (line === "  Transport " && country === "Soviet Union") pending = true;
  }
}
const expectedBytes = latin1(expected.join("\r\n") + "\r\n");
fs.writeFileSync(path.join(workDir, "expected.txt"), expectedBytes);
const patched = path.join(workDir, "patched");
fs.cpSync(game, patched, { recursive: true });
execFileSync(tool("pgdpatch"), ["--game", patched, path.join(workDir, "expected.txt")]);
const reference = execFileSync(tool("pgdlist"), ["--game", patched]);
check("the expected edit is what pgdlist lists after pgdpatch applied it", reference.equals(expectedBytes));

// A game whose equipment file is one byte over the limit.
const large = path.join(workDir, "large");
fs.mkdirSync(path.join(large, "Exe"), { recursive: true });
fs.mkdirSync(path.join(large, "Dat"), { recursive: true });
fs.copyFileSync(exe, path.join(large, "Exe", "PANZER.EXE"));
fs.writeFileSync(path.join(large, "Dat", "PANZEQUP.EQP"), Buffer.concat([catalogue, Buffer.alloc(25001 - catalogue.length)]));

// ---------------------------------------------------------------------------
// The browser.

const downloads = path.join(workDir, "downloads");
fs.mkdirSync(downloads);
// The browsers are found on PATH, unless CHROMIUM or FIREFOX names one.
const onPath = (name) => (process.env.PATH || "").split(":")
  .map((dir) => path.join(dir, name)).find((file) => fs.existsSync(file)) || name;
const root = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await puppeteer.launch(engine === "chromium" ? {
  browser: "chrome",
  executablePath: process.env.CHROMIUM || onPath("chromium"),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-features=Translate",
    ...(root ? ["--no-sandbox"] : [])],
} : {
  browser: "firefox",
  executablePath: process.env.FIREFOX || onPath("firefox-esr"),
  headless: true,
  extraPrefsFirefox: {
    "browser.download.dir": downloads,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": true,
    "browser.download.always_ask_before_handling_new_types": false,
    "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream",
    "browser.download.manager.showWhenStarting": false,
  },
});
const server = await serve(pageDir);
const pageUrl = server.url;
const origin = new URL(pageUrl).origin;
const pageFiles = ["/", "/index.html", "/page.js", "/page.css", "/rivure.js", "/rivure.wasm",
  "/fonts/FreeSans.woff2", "/fonts/LiberationSans.woff2", "/fonts/LiberationSansNarrow.woff2"];

// openPage: a fresh page with its requests recorded; the game not yet given.
async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => console.log(`    # page error: ${error.message}`));
  if (engine === "chromium") {
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  }
  await page.goto(pageUrl, { waitUntil: "load" });
  await page.evaluate(() => document.fonts.ready);
  return { page, requests };
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const visible = (page, name, timeout = 10000) =>
  page.waitForSelector(`[data-name=${name}]`, { visible: true, timeout }).then(() => true, () => false);
async function give(page, way, files) {
  const input = await page.$(`[data-name=${way}]`);
  await input.uploadFile(...files);
}

// Everything the windows show, by the controls' names.
function state(page) {
  return page.evaluate(() => {
    const named = (name) => document.querySelector(`[data-name=${name}]`);
    const result = {};
    document.querySelectorAll(".rw-form [data-name]").forEach((node) => {
      const client = node.closest(".rw-client");
      const box = node.getBoundingClientRect(), origin = client.getBoundingClientRect();
      const entry = {
        text: node.matches(".rw-group") ? node.querySelector(".rw-legend").textContent
          : node.matches("textarea") ? node.value : node.matches(".rw-list") ? "" : node.textContent,
        rect: [Math.round(box.left - origin.left), Math.round(box.top - origin.top), Math.round(box.width), Math.round(box.height)],
        enabled: !(node.disabled || node.getAttribute("aria-disabled") === "true"),
      };
      if (node.matches(".rw-group")) {
        const inputs = [...node.querySelectorAll("input[type=radio]")];
        entry.checked = inputs.findIndex((input) => input.checked);
        entry.items = inputs.map((input) => input.nextSibling.textContent);
        entry.itemRects = inputs.map((input) => {
          const item = input.parentNode.getBoundingClientRect();
          return [Math.round(item.left - box.left), Math.round(item.top - box.top)];
        });
      }
      if (node.matches(".rw-list")) {
        const rows = [...node.querySelectorAll("[role=option]")];
        entry.rows = rows.map((row) => row.textContent);
        entry.selected = rows.findIndex((row) => row.getAttribute("aria-selected") === "true");
        entry.rowHeight = rows.length ? Math.round(rows[0].getBoundingClientRect().height) : 20;
      }
      result[node.getAttribute("data-name")] = entry;
    });
    const focus = document.activeElement;
    result.focus = focus && (focus.closest("[data-name]") || focus).getAttribute("data-name");
    if (focus && focus.type === "radio") result.focusItem = focus.nextSibling.textContent;
    result.forms = [...document.querySelectorAll(".rw-form")].filter((form) => form.style.display !== "none")
      .map((form) => form.getAttribute("data-name"));
    result.modal = [...document.querySelectorAll(".rw-modal")].map((box) => ({
      name: box.getAttribute("data-name"),
      caption: box.querySelector(".rw-title").textContent,
      text: (box.querySelector(".rw-message-text") || {}).textContent,
    }));
    result.ended = !named("Ended").hidden;
    return result;
  });
}

async function clickItem(page, group, index) {
  const items = await page.$$(`[data-name=${group}] .rw-radio`);
  await items[index].click();
}
async function clickRow(page, list, index) {
  const rows = await page.$$(`[data-name=${list}] [role=option]`);
  await rows[index].click();
}
async function click(page, name) {
  await (await page.$(`[data-name=${name}]`)).click();
}
const settled = () => sleep(150);

// The downloaded file once it is whole: Firefox may make it before its .part
// file and fill it after, so it counts as whole once its size holds still.
async function download(name) {
  const file = path.join(downloads, name);
  let size = -1;
  for (let i = 0; i < 100; ++i) {
    if (fs.existsSync(file) && !fs.existsSync(file + ".crdownload") && !fs.existsSync(file + ".part")) {
      const now = fs.statSync(file).size;
      if (now > 0 && now === size) return fs.readFileSync(file);
      size = now;
    }
    await sleep(100);
  }
  return null;
}

function onlyOwnRequests(what, requests) {
  const strange = requests.filter((url) => {
    if (url.startsWith("blob:") || url.startsWith("data:")) return false;
    const parsed = new URL(url);
    return parsed.origin !== origin || !pageFiles.includes(parsed.pathname);
  });
  check(what, strange.length === 0, strange);
}

const CLASSES = ["Infantry", "Tank", "Recon", "Anti-Tank", "Artillery", "Anti-Aircraft", "Air Defense",
  "Fort", "Fighter", "Tac. Bomber", "Lvl. Bomber", "Transport"];
const COUNTRIES = ["Norway", "UK", "Italy", "Poland", "Germany", "Belgium", "France", "USSR", "US",
  "Yugoslavia", "Rumania", "Hungary", "Bulgaria", "Greece"];
const DEFINITION = {
  Label1: ["Available Units", 56, 128], Label2: ["DRAV", 496, 128], Label3: ["Slots Available:", 264, 168],
  SlotsLbl: [null, 312, 192], CountryLbl: ["German", 280, 120], ClassLbl: ["Infantry", 288, 144],
  ClassRG: ["Class", 8, 8, 305, 105], CountryRG: ["Country", 320, 8, 305, 105],
  AvailLB: [null, 16, 152, 217, 289], CurrentLB: [null, 416, 152, 193, 289],
  AddBtn: ["Add", 280, 216, 75, 25], RemoveBtn: ["Remove", 280, 248, 75, 25],
  ReadDRAVBtn: ["Read DRAV File", 248, 312, 153, 25], GetDRAVBtn: ["Get Current DRAV", 248, 344, 153, 25],
  WriteDRAVBtn: ["Write DRAV File", 248, 376, 153, 25], HelpBtn: ["Help", 288, 416, 75, 25],
};
const rowsOf = (list) => list.map((unit) => `${shown(unit.name)} (${unit.number})`);

// ---------------------------------------------------------------------------
// The session on the demo game.

{
  const { page, requests } = await openPage();
  onlyOwnRequests("the page loads nothing but its own files", requests);
  check("the page says that nothing leaves the machine",
    /nothing leaves your machine/.test(await page.$eval("[data-name=Privacy]", (node) => node.textContent)));
  const loaded = requests.length;
  if (engine === "chromium") await give(page, "GameFolder", [game]);
  else await give(page, "GameFiles", [exe, eqp]);
  check("the main window appears", await visible(page, "Form1"));
  await settled();
  let s = await state(page);
  if (engine === "chromium") {
    const form = await page.$("[data-name=Form1]");
    await form.screenshot({ path: path.join(workDir, "main-window-web.png") });
  }

  equal("every control carries its name", Object.keys(DEFINITION).filter((name) => !s[name]), []);
  equal("only the main window is shown", s.forms, ["Form1"]);
  equal("its caption is DRAV Edit", await page.$eval("[data-name=Form1] .rw-title-text", (node) => node.textContent), "DRAV Edit");
  const outer = await page.$eval("[data-name=Form1]", (node) => [node.offsetWidth, node.offsetHeight]);
  equal("the window is 640 x 480 outer", outer, [640, 480]);
  equal("Infantry and Germany are checked", [s.ClassRG.checked, s.CountryRG.checked], [0, 4]);
  equal("the groups hold the classes and the countries", [s.ClassRG.items, s.CountryRG.items], [CLASSES, COUNTRIES]);
  equal("the country label says German", s.CountryLbl.text, "German");
  equal(`the free-slot label shows ${FREE}`, s.SlotsLbl.text, String(FREE));
  equal("Add is enabled exactly when a slot is free", s.AddBtn.enabled, FREE > 0);
  equal("Read DRAV File and Get Current DRAV are disabled", [s.ReadDRAVBtn.enabled, s.GetDRAVBtn.enabled], [false, false]);
  equal("Remove, Write DRAV File and Help are enabled", [s.RemoveBtn.enabled, s.WriteDRAVBtn.enabled, s.HelpBtn.enabled], [true, true, true]);
  equal("the available rows are name (number) of each infantry unit", s.AvailLB.rows, rowsOf(unitsOfCode(0)));
  equal("the current list holds Germany's infantry", s.CurrentLB.rows, germanInfantry.map((name) => shown(latin1(name))));
  equal("no row is selected", [s.AvailLB.selected, s.CurrentLB.selected], [-1, -1]);

  const misplaced = [];
  for (const [name, [text, left, top, width, height]] of Object.entries(DEFINITION)) {
    const [l, t, w, h] = s[name].rect;
    if (l !== left || t !== top || (width !== undefined && (w !== width || h !== height)))
      misplaced.push({ name, found: s[name].rect, defined: [left, top, width, height] });
    if (text !== null && s[name].text !== text) misplaced.push({ name, text: s[name].text });
  }
  equal("the controls sit where the window definition puts them, in client pixels", misplaced, []);
  equal("list rows are 20 pixels high", [s.AvailLB.rowHeight, s.CurrentLB.rowHeight], [20, 20]);
  const columns = (rects, rows) => rects.every(([left, top], i) =>
    left === rects[Math.floor(i / rows) * rows][0] && top === rects[i % rows][1] &&
    (i < rows || left > rects[i - rows][0]));
  check("the radio items fill three columns top to bottom", columns(s.ClassRG.itemRects, 4) && columns(s.CountryRG.itemRects, 5),
    [s.ClassRG.itemRects, s.CountryRG.itemRects]);

  // Remove by the mouse: the demo game uses every slot.
  await clickRow(page, "CurrentLB", 0);
  s = await state(page);
  equal("a click selects the first row of the current list", s.CurrentLB.selected, 0);
  await click(page, "RemoveBtn");
  await settled();
  s = await state(page);
  equal(`Remove frees a slot: the label shows ${FREE + 1}`, s.SlotsLbl.text, String(FREE + 1));
  equal("after Remove, Add is enabled", s.AddBtn.enabled, true);
  equal("Remove takes the first row out and leaves no row selected",
    [s.CurrentLB.rows, s.CurrentLB.selected], [germanInfantry.slice(1).map((name) => shown(latin1(name))), -1]);
  await click(page, "RemoveBtn");
  await settled();
  equal("a second Remove without a selection changes nothing", (await state(page)).SlotsLbl.text, String(FREE + 1));

  // Country and class by the mouse.
  await clickItem(page, "CountryRG", 7);
  await settled();
  s = await state(page);
  equal("a click on USSR checks it and the label says Soviet", [s.CountryRG.checked, s.CountryLbl.text], [7, "Soviet"]);
  await clickItem(page, "ClassRG", 11);
  await settled();
  s = await state(page);
  equal("a click on Transport checks it", s.ClassRG.checked, 11);
  equal("the available list holds the transports", s.AvailLB.rows, rowsOf(unitsOfCode(TRANSPORT)));
  equal("the current list holds the Soviet transports", s.CurrentLB.rows, sovietTransport.map((name) => shown(latin1(name))));
  await clickItem(page, "ClassRG", 11);
  await settled();
  equal("clicking the checked button again refills nothing", (await state(page)).AvailLB.rows, rowsOf(unitsOfCode(TRANSPORT)));

  // The keyboard: within a group the arrows move and select in index order,
  // wrapping; Tab goes from group to group to the checked button, then
  // along the tab order past the disabled buttons, round the window.
  s = await state(page);
  equal("the clicked radio button has the focus", [s.focus, s.focusItem], ["ClassRG", "Transport"]);
  await page.keyboard.press("ArrowDown");
  await settled();
  s = await state(page);
  equal("Down from Transport wraps to Infantry and refills the lists",
    [s.ClassRG.checked, s.AvailLB.rows.length], [0, unitsOfCode(0).length]);
  await page.keyboard.press("ArrowUp");
  await settled();
  s = await state(page);
  equal("Up goes back to Transport", [s.ClassRG.checked, s.AvailLB.rows], [11, rowsOf(unitsOfCode(TRANSPORT))]);
  const order = [];
  for (let i = 0; i < 9; ++i) {
    await page.keyboard.press("Tab");
    s = await state(page);
    order.push(s.focusItem ? `${s.focus}:${s.focusItem}` : s.focus);
  }
  equal("Tab follows the tab order past the disabled buttons and round the window", order,
    ["CountryRG:USSR", "AvailLB", "CurrentLB", "AddBtn", "RemoveBtn", "WriteDRAVBtn", "HelpBtn", "ClassRG:Transport", "CountryRG:USSR"]);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  equal("Shift+Tab goes back round", (await state(page)).focus, "HelpBtn");

  // Add by the keyboard: the row from the keyboard in the available list.
  await page.keyboard.down("Shift");
  for (let i = 0; i < 5; ++i) await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  equal("five Shift+Tabs later the available list has the focus", (await state(page)).focus, "AvailLB");
  await page.keyboard.press("Home");
  for (let i = 0; i < ADD_ROW; ++i) await page.keyboard.press("ArrowDown");
  equal(`Home and Down select row ${ADD_ROW}`, (await state(page)).AvailLB.selected, ADD_ROW);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  equal("Tab twice reaches Add", (await state(page)).focus, "AddBtn");
  await page.keyboard.press("Space");
  await settled();
  s = await state(page);
  equal("Space on Add adds the unit at the end of the Soviet transports",
    s.CurrentLB.rows, [...sovietTransport.map((name) => shown(latin1(name))), shown(added.name)]);
  equal("the free-slot label is back at its start", s.SlotsLbl.text, String(FREE));
  equal("Add stays enabled exactly when a slot is free", s.AddBtn.enabled, FREE > 0);
  equal("the available row stays selected", s.AvailLB.selected, ADD_ROW);

  // Write: the save dialog, then the download.
  await click(page, "WriteDRAVBtn");
  check("Write opens the save dialog", await visible(page, "SaveDialog1", 5000));
  s = await state(page);
  equal("the save dialog's title", s.modal.map((box) => box.caption), ["Save an ASCII DRAV file"]);
  equal("the name field has the focus", await page.evaluate(() => document.activeElement.getAttribute("data-name")), "FileName");
  await clickRow(page, "CurrentLB", 0).catch(() => {});
  await click(page, "RemoveBtn").catch(() => {});
  s = await state(page);
  equal("behind the dialog the main window takes no click", [s.SlotsLbl.text, s.CurrentLB.selected], [String(FREE), -1]);
  await page.focus("[data-name=FileName]");
  await page.keyboard.type("drav-edit");
  await page.keyboard.press("Enter");
  const written = await download("drav-edit.TXT");
  check("a name without extension is downloaded with .TXT", written !== null, fs.readdirSync(downloads));
  check("the download is byte for byte what pgdlist lists after pgdpatch applied the same edit",
    written !== null && written.equals(reference));
  s = await state(page);
  equal("the dialog is gone and the focus is back on Write", [s.modal.length, s.focus], [0, "WriteDRAVBtn"]);
  await click(page, "WriteDRAVBtn");
  await visible(page, "SaveDialog1", 5000);
  await page.keyboard.press("Escape");
  await settled();
  s = await state(page);
  equal("Escape cancels the save dialog", [s.modal.length, s.forms], [0, ["Form1"]]);

  // The help window: at its place, one of it, its edits kept while hidden.
  await click(page, "HelpBtn");
  check("Help shows the help window", await visible(page, "HelpForm", 5000));
  s = await state(page);
  const help = s.HelpMemo.text.split("\n");
  equal("the help memo holds the help text's 56 lines, the version first", [help.length, help[0]], [56, "RIVUre Version 0.2"]);
  equal("the memo has the focus", s.focus, "HelpMemo");
  const helpPlace = await page.$eval("[data-name=HelpForm]", (node) => [node.offsetLeft, node.offsetTop, node.offsetWidth, node.offsetHeight]);
  equal("the help window is 496 x 424 at 235, 195", helpPlace, [235, 195, 496, 424]);
  await page.keyboard.press("End");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type(" typed here");
  await (await page.$("[data-name=HelpForm] .rw-close")).click();
  await settled();
  s = await state(page);
  equal("the close box hides the help window; the main window stays", s.forms, ["Form1"]);
  await click(page, "HelpBtn");
  await settled();
  s = await state(page);
  equal("Help again shows one help window, with the typed text", [s.forms.sort(), s.HelpMemo.text.endsWith(" typed here")], [["Form1", "HelpForm"], true]);
  // The help window covers Help, as on the desktop: a click on the main
  // window brings it to the front first.
  await (await page.$("[data-name=Form1] .rw-title-text")).click();
  await click(page, "HelpBtn");
  await settled();
  equal("clicking Help while it is open brings it to the front and opens no second one",
    [(await state(page)).focus, await page.$$eval("[data-name=HelpForm]", (nodes) => nodes.length)], ["HelpMemo", 1]);

  // Closing the main window ends the program.
  await (await page.$("[data-name=Form1] .rw-close")).click();
  await settled();
  s = await state(page);
  equal("closing the main window ends the program, and the page offers to start again", [s.forms, s.ended], [[], true]);
  onlyOwnRequests("after its own files the page made no request", requests.slice(loaded));
  await page.close();
}

// ---------------------------------------------------------------------------
// The failure paths: the page's own logic, alike in every engine, so run in
// Chromium only, where a page starts fastest.

async function endsWithFatal(page, what, text) {
  check(`${what}: the message box appears`, await visible(page, "MessageBox", 10000));
  const s = await state(page);
  equal(`${what}: "Fatal File Error", the main window never shown`,
    [s.modal.map((box) => [box.caption, box.text]), s.forms], [[["Fatal File Error", text]], []]);
  await page.keyboard.press("Enter");
  await settled();
  const after = await state(page);
  equal(`${what}: OK ends the program; the page offers to start again`, [after.modal, after.forms, after.ended], [[], [], true]);
}

if (engine === "chromium") {
  {
    const { page } = await openPage();
    await give(page, "GameFiles", [eqp]);
    check("no executable: the main window appears", await visible(page, "Form1"));
    await settled();
    const s = await state(page);
    equal("no executable: empty lists, 0 slots, Add enabled, no message",
      [s.AvailLB.rows, s.CurrentLB.rows, s.SlotsLbl.text, s.AddBtn.enabled, s.modal], [[], [], "0", true, []]);
    await clickItem(page, "CountryRG", 0);
    await settled();
    const after = await state(page);
    equal("no executable: a country change still sets the label and fills nothing", [after.CountryLbl.text, after.CurrentLB.rows], ["Norwegian", []]);
    await page.close();
  }

  {
    const { page } = await openPage();
    await give(page, "GameFiles", [exe]);
    check("no equipment file: the open dialog appears", await visible(page, "OpenDialog1"));
    equal("no equipment file: its title", (await state(page)).modal.map((box) => box.caption), ["Open Equipment File"]);
    await click(page, "Cancel");
    await endsWithFatal(page, "no equipment file, cancelled", "Could not open the Equipment file       closing now");
    await page.close();
  }

  {
    const { page } = await openPage();
    await give(page, "GameFiles", [exe]);
    await visible(page, "OpenDialog1");
    await (await page.$("[data-name=FileInput]")).uploadFile(eqp);
    await click(page, "Open");
    check("no equipment file, one picked in the open dialog: the main window appears", await visible(page, "Form1"));
    await settled();
    const s = await state(page);
    equal("... with Germany's infantry", s.CurrentLB.rows, germanInfantry.map((name) => shown(latin1(name))));
    await page.close();
  }

  {
    const { page } = await openPage();
    if (engine === "chromium") await give(page, "GameFolder", [large]);
    else await give(page, "GameFiles", [path.join(large, "Exe", "PANZER.EXE"), path.join(large, "Dat", "PANZEQUP.EQP")]);
    await endsWithFatal(page, "an equipment file of 25001 bytes", "Equipment file is invalid, too large,     closing now");
    await click(page, "StartAgain");
    await page.waitForNavigation({ waitUntil: "load" }).catch(() => {});
    check("Start again shows the page's question again",
      await page.$eval("[data-name=GameFolder]", (node) => !node.disabled && node.offsetParent !== null).catch(() => false));
    await page.close();
  }
}

await browser.close();
await server.close();
console.log(failures === 0 ? `${engine}: all passed` : `${engine}: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
