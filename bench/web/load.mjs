// The page's load to its painted main window, against its floor: a page of
// the same controls without the program (the editor's own window, taken
// from the page once it is shown, as static markup with the same styles and
// fonts). Both in headless Chromium, served from the loopback, alternated,
// the medians of RUNS each. The editor's time is its load until the program
// is ready to start, plus the program's start (from the later of that and
// the game given, as the page's input appears) to the painted window: the
// time the user takes to pick the game is not the page's.
//
//   node load.mjs PAGE_DIR GAME_DIR [RUNS]
//
// Prints the medians in milliseconds, their ratio, and the sizes of the
// wasm and the script, whole and gzipped.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [pageDir, gameDir, runsText] = process.argv.slice(2);
if (!gameDir) {
  console.error("usage: node load.mjs PAGE_DIR GAME_DIR [RUNS]");
  process.exit(2);
}
const runs = Number(runsText || 15);
const onPath = (name) => (process.env.PATH || "").split(":")
  .map((dir) => path.join(dir, name)).find((file) => fs.existsSync(file)) || name;
const root = typeof process.getuid === "function" && process.getuid() === 0;

const copy = fs.mkdtempSync(path.join(os.tmpdir(), "rivure-load-"));
fs.cpSync(pageDir, copy, { recursive: true });
const server = await serve(copy);
const browser = await puppeteer.launch({
  browser: "chrome",
  executablePath: process.env.CHROMIUM || onPath("chromium"),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", ...(root ? ["--no-sandbox"] : [])],
});

// The times from the navigation's start, as the page itself tells them: the
// program ready to start (its runtime up), the game given (the input's
// change), and the frame after the main window became visible.
const PAINTED = () => {
  window.__times = {};
  document.addEventListener("change", () => { window.__times.given = performance.now(); }, true);
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      const initialized = value.onRuntimeInitialized;
      value.onRuntimeInitialized = () => {
        window.__times.ready = performance.now();
        initialized();
      };
    },
  });
  window.__painted = new Promise((resolve) => {
    const seen = () => {
      const form = document.querySelector("[data-name=Form1]");
      if (!form || form.style.display === "none") return false;
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
      return true;
    };
    const watch = () => {
      if (seen()) return;
      const observer = new MutationObserver(() => { if (seen()) observer.disconnect(); });
      observer.observe(document.documentElement, { subtree: true, childList: true, attributes: true });
    };
    if (document.documentElement) watch();
    else document.addEventListener("readystatechange", watch, { once: true });
  });
};

async function load(file, giveGame) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 800 });
  await page.evaluateOnNewDocument(PAINTED);
  await page.goto(server.url + file, { waitUntil: "domcontentloaded" });
  if (giveGame) await (await page.$("[data-name=GameFolder]")).uploadFile(gameDir);
  const painted = await page.evaluate(() => window.__painted);
  const times = await page.evaluate(() => window.__times);
  const markup = giveGame ? await page.$eval("#desktop", (node) => node.outerHTML) : null;
  await context.close();
  // The time the harness took to give the game is the user's, not the
  // page's: the program's start is counted from the later of the program
  // being ready and the game being given.
  const start = giveGame ? Math.max(times.ready, times.given) : painted;
  return { painted: giveGame ? times.ready + (painted - start) : painted, markup, times };
}

// The floor: the editor's window as it was shown, without the program.
const first = await load("index.html", true);
const head = fs.readFileSync(path.join(copy, "index.html"), "utf8").split("<body>")[0]
  .replace(/<script[^>]*><\/script>\n?/g, "");
fs.writeFileSync(path.join(copy, "same-controls.html"),
  `${head}<body class="running">\n${first.markup}\n</body>\n</html>\n`);

const editor = [], floor = [], ready = [], started = [];
for (let i = 0; i < runs; ++i) {
  const run = await load("index.html", true);
  editor.push(run.painted);
  ready.push(run.times.ready);
  started.push(run.painted - run.times.ready);
  floor.push((await load("same-controls.html", false)).painted);
}
await browser.close();
await server.close();
fs.rmSync(copy, { recursive: true, force: true });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const size = (file) => {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  return `${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`;
};
const a = median(editor), b = median(floor);
console.log(`load to painted main window, median of ${runs}: editor ${a.toFixed(1)} ms, ` +
  `same controls without the program ${b.toFixed(1)} ms, ratio ${(a / b).toFixed(2)}`);
console.log(`of the editor's: ready to start ${median(ready).toFixed(1)} ms, ` +
  `from the start to the painted window ${median(started).toFixed(1)} ms`);
console.log(`editor runs: ${editor.map((t) => t.toFixed(0)).join(" ")}`);
console.log(`floor runs:  ${floor.map((t) => t.toFixed(0)).join(" ")}`);
console.log(`rivure.wasm: ${size("rivure.wasm")}; rivure.js: ${size("rivure.js")}`);
