// The gallery page in Debian's chromium, headless: the cards, the sorting, filtering and
// search, the colours a card paints, the copy button's command (by keyboard alone), the time
// to the first painted cards as a figure, and a screenshot of the page.
//
//   node gallery_browser_test.js PAGE.html EXPECTED.json SCREENSHOT.png COPIED.txt [LARGE.html]
//
// LARGE.html, a page of many schemes, is only timed.
//
// EXPECTED.json: {"names": [in name order], "light": [names], "byLightness": [names],
// "byReadability": [names], "colours": {name: [16 "#rrggbb"]}, "commands": {name: command}},
// from the program's own show and check of the same files.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const [page_, expectedFile, screenshotFile, copiedFile, largePage] = process.argv.slice(2);
const expected = JSON.parse(fs.readFileSync(expectedFile, "utf8"));

function fail(message) {
  console.log("FAIL: " + message);  // the calling script gives the verdict
  process.exit(1);
}
function check(condition, message) {
  if (!condition) fail(message);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

(async () => {
  const chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zoreva-chromium-"));
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: flags,
    defaultViewport: { width: 1280, height: 900 } });
  try {
    const page = await browser.newPage();
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    // Loads a page and answers when its first cards stood, in ms from the start of loading.
    const open = async (file) => {
      requests.length = 0;
      await page.goto("file://" + path.resolve(file), { waitUntil: "load" });
      await page.waitForFunction(() => document.documentElement.dataset.firstCardsPainted);
      return page.evaluate(() => performance.getEntriesByName("first-cards-painted")[0].startTime);
    };
    if (largePage) {
      const painted = await open(largePage);
      const cards = await page.$$eval(".card", (nodes) => nodes.length);
      console.log("first cards painted, " + cards + " schemes: " + painted.toFixed(0) +
        " ms after the page began loading (goal 1000 ms)");
    }
    const url = "file://" + path.resolve(page_);
    const painted = await open(page_);
    console.log("first cards painted, 3 schemes: " + painted.toFixed(0) + " ms (goal 1000 ms)");
    check(same(requests, [url]), "the page loaded something besides itself: " + requests);

    const shown = () => page.$$eval(".card:not([hidden]) h2", (nodes) => nodes.map((n) => n.textContent));
    check(same(await shown(), expected.names), "cards in name order: " + (await shown()));
    await page.screenshot({ path: screenshotFile });

    // A card paints the scheme's colours: the main screen's desktop (colour 1) under blank
    // cells, its top line (colour 7) and the editor's list (colour 3).
    for (const [name, colours] of Object.entries(expected.colours)) {
      const pixels = await page.evaluate((wanted) => {
        const card = [...document.querySelectorAll(".card")].find((c) => c.dataset.name === wanted);
        card.scrollIntoView();
        const [main, editor] = card.querySelectorAll("canvas");
        const at = (canvas, column, row) => {
          const [r, g, b] = canvas.getContext("2d").getImageData(column * 6 + 3, row * 12 + 1, 1, 1).data;
          return "#" + [r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("");
        };
        return { desktop: at(main, 40, 20), topLine: at(main, 75, 0), list: at(editor, 38, 10) };
      }, name);
      check(same(pixels, { desktop: colours[1], topLine: colours[7], list: colours[3] }),
        name + ": painted " + JSON.stringify(pixels) + ", not colours 1, 7 and 3 " +
        [colours[1], colours[7], colours[3]]);
    }

    // A scheme with its own background and text colours has a second look: as itself, its
    // desktop in those colours and its command placing them.
    for (const [name, itself] of Object.entries(expected.itself)) {
      const shownAsItself = await page.evaluate((wanted) => {
        const card = [...document.querySelectorAll(".card")].find((c) => c.dataset.name === wanted);
        const buttons = card.querySelectorAll(".looks button");
        if (buttons.length !== 2) return { looks: buttons.length };
        buttons[1].click();
        const canvas = card.querySelector("canvas");
        const [r, g, b] = canvas.getContext("2d").getImageData(40 * 6 + 3, 20 * 12 + 1, 1, 1).data;
        const shown = { looks: 2, pressed: buttons[1].getAttribute("aria-pressed"),
          background: "#" + [r, g, b].map((v) => v.toString(16).padStart(2, "0")).join(""),
          command: card.querySelector("code").textContent };
        buttons[0].click();
        return shown;
      }, name);
      check(same(shownAsItself, { looks: 2, pressed: "true", background: itself.background,
        command: itself.command }), name + " as itself: " + JSON.stringify(shownAsItself));
    }

    // Sorting and filtering change what is shown.
    await page.select("#sort", "lightness");
    check(same(await shown(), expected.byLightness), "by lightness: " + (await shown()));
    await page.select("#sort", "readability");
    check(same(await shown(), expected.byReadability), "by readability: " + (await shown()));
    await page.select("#sort", "name");
    await page.select("#filter", "light");
    check(same(await shown(), expected.light), "light only: " + (await shown()));
    await page.select("#filter", "dark");
    check(same(await shown(), expected.names.filter((n) => !expected.light.includes(n))),
      "dark only: " + (await shown()));
    await page.select("#filter", "all");

    // By keyboard: "/" reaches the search, Tab the first shown card's copy button, Enter copies.
    const target = expected.names[expected.names.length - 1];
    await page.evaluate(() => { document.activeElement.blur(); window.scrollTo(0, 0); });
    await page.keyboard.press("/");
    check(await page.evaluate(() => document.activeElement.id === "search"), "/ did not reach the search");
    await page.keyboard.type(target.slice(0, 4).toUpperCase());
    check(same(await shown(), expected.names.filter((n) => n.toLowerCase().includes(target.slice(0, 4).toLowerCase()))),
      "search " + target.slice(0, 4) + ": " + (await shown()));
    let focused = "";
    for (let i = 0; i < 12 && focused !== "Copy"; ++i) {
      await page.keyboard.press("Tab");
      focused = await page.evaluate(() => document.activeElement.textContent);
    }
    check(focused === "Copy", "Tab never reached a copy button");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement.dataset.copied);
    const copied = await page.evaluate(() => document.activeElement.dataset.copied);
    check(copied === expected.commands[target], "copied " + copied + ", not " + expected.commands[target]);
    fs.writeFileSync(copiedFile, copied + "\n");
    await page.focus("#search");
    await page.keyboard.press("Escape");
    check(same(await shown(), expected.names), "Esc did not clear the search");

  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log("every check in chromium passed");
})().catch((error) => fail(error.stack || String(error)));
