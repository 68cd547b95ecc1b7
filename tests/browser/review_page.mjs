// Reviews tests/browser/games.pgn with `velmora analyse --html`, opens the
// page in the distribution's Chromium and checks it as a player uses it:
// the board after clicks and arrow keys, the marks against the annotated
// PGN, the graph, the game selector, a phone-sized window, and the time to
// the drawn board.
//
//   node review_page.mjs VELMORA_EXE [--screenshots DIR]
//
// With --screenshots the games are reviewed at 300 ms a position, and the
// page is saved as DIR/review-page.png and DIR/review-page-phone.png (the
// pictures in doc/).
//
// Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when
// node's playwright-core or a Chromium is missing (a failure under CI=true
// for playwright-core, which .ci/run installs).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const HERE = dirname(fileURLToPath(import.meta.url));
const SKIP = 77;
const OPEN_LIMIT_MS = 1000;

function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(SKIP);
}

function findChromium() {
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const path = join(dir, name);
      if (existsSync(path) && statSync(path).isFile()) return path;
    }
  }
  return null;
}

const args = process.argv.slice(2);
const exe = args[0];
const shots = args[1] === "--screenshots" ? args[2] : null;
if (!exe) {
  console.error("usage: node review_page.mjs VELMORA_EXE [--screenshots DIR]");
  process.exit(2);
}
const executablePath = findChromium();
if (!executablePath) skip("no chromium on PATH (apt-get install chromium)");
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  const message = "playwright-core is not installed: run `npm ci` in tests/browser";
  if (process.env.CI) {
    console.error(message);
    process.exit(1);
  }
  skip(message);
}

let failures = 0, checks = 0;
function check(ok, what, detail = "") {
  ++checks;
  if (!ok) {
    ++failures;
    console.log(`FAIL: ${what}${detail ? ": " + detail : ""}`);
  }
}
function same(actual, expected, what) {
  check(JSON.stringify(actual) === JSON.stringify(expected), what,
        `got ${JSON.stringify(actual)}, want ${JSON.stringify(expected)}`);
}

// The main line's moves and their marks from the annotated PGN: comments and
// variations left out, each NAG $6/$2/$4 read as the mark it stands for.
function pgnMarks(game) {
  let text = game.slice(game.indexOf("\n\n")).replace(/\{[^}]*\}/g, " ");
  for (let before = ""; before !== text;) { before = text; text = text.replace(/\([^()]*\)/g, " "); }
  const MARK = { 6: "?!", 2: "?", 4: "??" };
  const moves = [];
  for (const token of text.split(/\s+/)) {
    if (!token || /^\d+\.+$/.test(token) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(token)) continue;
    if (token.startsWith("$")) { if (MARK[token.slice(1)]) moves[moves.length - 1].mark = MARK[token.slice(1)]; }
    else moves.push({ san: token, mark: "" });
  }
  return moves;
}

const work = mkdtempSync(join(tmpdir(), "velmora-page-"));
const pagePath = join(work, "review.html"), pgnPath = join(work, "review.pgn");
const browser = await chromium.launch({ executablePath, headless: true });
try {
  // Depth 2 is quick and the same on every run; the screenshots show a
  // review at a setting players use.
  const setting = shots ? ["--movetime", "300", "--threads", "2"] : ["--depth", "2", "--threads", "1"];
  execFileSync(exe, ["analyse", ...setting, "--quiet", join(HERE, "games.pgn"), "-o", pgnPath, "--html", pagePath],
               { stdio: "inherit" });
  const reviewed = readFileSync(pgnPath, "utf8").split(/\n(?=\[Event )/);
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("request", (request) => { if (!request.url().startsWith("file:")) errors.push("fetched " + request.url()); });

  // A reviewed 40-move game (the file's first) opens with its board drawn.
  const start = Date.now();
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => document.body.dataset.ready === "1" &&
                                   document.querySelectorAll("#board .piece").length === 32);
  const openMs = Date.now() - start;
  console.log(`review page of a 40-move game: board drawn ${openMs} ms after the page was asked for`);
  check(openMs < OPEN_LIMIT_MS, `the page opens in under ${OPEN_LIMIT_MS} ms`, `${openMs} ms`);

  const pieces = () => page.$$eval("#board .piece", (men) =>
    Object.fromEntries(men.map((man) => [man.dataset.square, man.dataset.piece])));
  const at = async (squares) => { const men = await pieces(); return squares.map((s) => men[s] || "-"); };
  const currentPly = () => page.$eval("#moves .mv.current", (b) => Number(b.dataset.ply)).catch(() => 0);

  same(await at(["e1", "d8", "a1", "h8", "e2", "e4"]), ["wK", "bQ", "wR", "bR", "wP", "-"], "the start position");
  await page.click('#moves .mv[data-ply="1"]');
  same(await at(["e2", "e4"]), ["-", "wP"], "a click on 1. e4");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  same(await at(["e5", "g1", "f3"]), ["bP", "-", "wN"], "two arrow presses on to 2. Nf3");
  await page.keyboard.press("ArrowLeft");
  same(await at(["e5", "g1", "f3"]), ["bP", "wN", "-"], "one back, to 1... e5");
  await page.click('#moves .mv[data-ply="19"]');  // 10. O-O
  same(await at(["g1", "f1", "e1", "h1"]), ["wK", "wR", "-", "-"], "a click on 10. O-O castles the king and rook");
  await page.keyboard.press("End");
  same(await at(["c8", "e7", "h7", "h2", "e3", "e1"]), ["wQ", "wB", "bK", "wK", "bQ", "bN"], "End, the last position");
  same(await currentPly(), 80, "the last move is the current one");
  await page.keyboard.press("Home");
  same((await pieces())["e2"], "wP", "Home, the start again");

  // Every move and its mark as the annotated PGN has them.
  const shown = () => page.$$eval("#moves .mv", (buttons) => buttons.map((b) => {
    const mark = b.querySelector("span");
    return { san: b.firstChild.textContent, mark: mark ? mark.textContent : "" };
  }));
  const firstMarks = pgnMarks(reviewed[0]);
  same(firstMarks.length, 80, "the first game's 80 moves in the annotated PGN");
  same(await shown(), firstMarks, "the first game's moves and marks");
  const graded = firstMarks.filter((m) => m.mark === "?" || m.mark === "??").length;
  same(await page.$$eval("#moments li[data-ply]", (items) => items.length), graded, "a key moment per ? and ??");
  const moment = await page.$("#moments li[data-ply]");
  if (moment) {
    const ply = Number(await moment.getAttribute("data-ply"));
    await moment.click();
    same(await currentPly(), ply, "a click on a key moment");
    check(/Better: /.test(await page.textContent("#status")), "the graded move's better line is shown");
    check(await page.$("#board line") !== null, "the engine's move is drawn as an arrow");
  }

  // The graph: a click at its right end is the last position, at its left
  // end the first.
  const graph = await page.$("#graph svg");
  const box = await graph.boundingBox();
  await page.mouse.click(box.x + box.width - 1, box.y + box.height / 2);
  same(await currentPly(), 80, "a click at the graph's right end");
  await page.mouse.click(box.x + box.width * 0.25, box.y + box.height / 2);
  same(await currentPly(), 20, "a click a quarter along the graph");
  same(await page.textContent("#opening"), "C68 Ruy Lopez: Exchange Variation", "the opening");
  if (shots) {
    await page.click("#moments li[data-ply]:last-child");
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(shots, "review-page.png") });
  }

  // The second game, by the selector: its mate on the board and its marks.
  await page.selectOption("#games", "1");
  same(await page.textContent("#title"), "Ann \u2013 Ben", "the selector shows the second game");
  same((await pieces())["d8"], "bQ", "the second game starts at its start");
  await page.keyboard.press("End");
  same(await at(["f3", "e4", "e2", "e1", "f7"]), ["bN", "bQ", "wB", "wK", "wN"], "the second game's mate");
  same(await shown(), pgnMarks(reviewed[1]), "the second game's moves and marks");
  check(pgnMarks(reviewed[1]).some((m) => m.mark === "??"), "the second game holds a blunder to show");

  // A phone: nothing wider than the window, the board across it.
  const phone = await browser.newPage({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 2,
                                        isMobile: true, hasTouch: true });
  phone.on("pageerror", (error) => errors.push(String(error)));
  await phone.goto(pathToFileURL(pagePath).href);
  await phone.waitForFunction(() => document.body.dataset.ready === "1");
  await phone.click('#moves .mv[data-ply="23"]');
  const fit = await phone.evaluate(() => ({
    page: document.documentElement.scrollWidth, window: window.innerWidth,
    board: document.querySelector("#board svg").getBoundingClientRect().width,
  }));
  check(fit.page <= fit.window, "no horizontal overflow on a phone", JSON.stringify(fit));
  check(fit.board >= 0.8 * fit.window && fit.board <= fit.window, "the board spans the phone's width",
        JSON.stringify(fit));
  if (shots) {
    await phone.click("#moments li[data-ply]:last-child");
    await phone.evaluate(() => window.scrollTo(0, 0));
    await phone.screenshot({ path: join(shots, "review-page-phone.png") });
  }

  same(errors, [], "no script errors and nothing fetched");
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
