// MessageBoxA in headless Chromium, on the page of a small test program
// (message_box/message_box_probe.cpp): each box is a modal dialog with the
// buttons its type names, answered with the id of the button pressed; the
// default button takes Enter, Escape answers as the type says; the page's
// frame is as large as the metrics say; a post to another thread fails.
//
// BRINDLE_MESSAGE_BOX_SITE: the built test page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchBrowser, openPage, serve, setting } from './support.mjs';

// Win32's button ids.
const IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
  IDTRYAGAIN = 10, IDCONTINUE = 11;
const OK_CANCEL = ['OK', 'Cancel'];
const ABORT_RETRY_IGNORE = ['Abort', 'Retry', 'Ignore'];
const YES_NO_CANCEL = ['Yes', 'No', 'Cancel'];
const YES_NO = ['Yes', 'No'];
const RETRY_CANCEL = ['Retry', 'Cancel'];
const CANCEL_TRY_CONTINUE = ['Cancel', 'Try Again', 'Continue'];

// The probe's boxes, in its order: the buttons shown, what the test does
// and the answer the program must get. `press` clicks a button; `key`
// presses a key on the dialog; `stays` presses a key that must not answer,
// before the click.
const BOXES = [
  { buttons: ['OK'], press: 'OK', answer: IDOK },
  { buttons: OK_CANCEL, press: 'OK', answer: IDOK },
  { buttons: OK_CANCEL, press: 'Cancel', answer: IDCANCEL },
  { buttons: ABORT_RETRY_IGNORE, press: 'Abort', answer: IDABORT },
  { buttons: ABORT_RETRY_IGNORE, press: 'Retry', answer: IDRETRY },
  { buttons: ABORT_RETRY_IGNORE, press: 'Ignore', answer: IDIGNORE },
  { buttons: YES_NO_CANCEL, press: 'Yes', answer: IDYES },
  { buttons: YES_NO_CANCEL, press: 'No', answer: IDNO },
  { buttons: YES_NO_CANCEL, press: 'Cancel', answer: IDCANCEL },
  { buttons: YES_NO, press: 'Yes', answer: IDYES },
  { buttons: YES_NO, press: 'No', answer: IDNO },
  { buttons: RETRY_CANCEL, press: 'Retry', answer: IDRETRY },
  { buttons: RETRY_CANCEL, press: 'Cancel', answer: IDCANCEL },
  { buttons: CANCEL_TRY_CONTINUE, press: 'Cancel', answer: IDCANCEL },
  { buttons: CANCEL_TRY_CONTINUE, press: 'Try Again', answer: IDTRYAGAIN },
  { buttons: CANCEL_TRY_CONTINUE, press: 'Continue', answer: IDCONTINUE },
  { buttons: YES_NO, key: 'Enter', answer: IDNO },
  { buttons: OK_CANCEL, key: 'Escape', answer: IDCANCEL },
  { buttons: YES_NO, icon: 'Question', stays: 'Escape', press: 'Yes', answer: IDYES },
  { buttons: ['OK'], icon: 'Error', key: 'Escape', answer: IDOK },
];

// The program's console lines, as they come.
function consoleLines(page) {
  const lines = [];
  let waiting = null;
  page.on('console', (message) => {
    if (message.type() !== 'log') return;
    lines.push(message.text());
    if (waiting) waiting();
  });
  return async (pattern) => {
    const deadline = Date.now() + 10000;
    for (;;) {
      const line = lines.find((l) => pattern.test(l));
      if (line) return line;
      if (Date.now() > deadline) throw new Error(`no line ${pattern} among ${JSON.stringify(lines)}`);
      await new Promise((resolve) => {
        waiting = resolve;
        setTimeout(resolve, 100);
      });
    }
  };
}

test('message boxes answer with the button pressed', async (t) => {
  const context = await launchBrowser(t);
  const url = await serve(t, setting('BRINDLE_MESSAGE_BOX_SITE'));
  const page = await context.newPage();
  const lineMatching = consoleLines(page);
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  await page.goto(url);

  // The screen is the viewport, and the frame drawn is the metrics'.
  const metrics = (await lineMatching(/^metrics /)).match(/screen (\d+) x (\d+), frame (\d+), caption (\d+)/);
  assert.ok(metrics, 'the probe printed its metrics');
  const [, screenWidth, screenHeight, frame, caption] = metrics.map(Number);
  const drawn = await page.evaluate(() => {
    const w = document.querySelector('.win32-window');
    return {
      viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight],
      border: parseFloat(getComputedStyle(w).borderTopWidth),
      caption: w.querySelector('.win32-caption').getBoundingClientRect().height,
    };
  });
  assert.deepEqual(drawn, { viewport: [screenWidth, screenHeight], border: frame, caption });

  for (const [index, box] of BOXES.entries()) {
    const dialog = page.getByRole('dialog', { name: `Box ${index}` });
    await dialog.waitFor({ timeout: 10000 });
    const labels = await dialog.getByRole('button').allTextContents();
    assert.deepEqual(labels, box.buttons, `the buttons of box ${index}`);
    if (box.icon) assert.equal(await dialog.getByRole('img', { name: box.icon }).count(), 1);
    if (box.stays) {
      await page.keyboard.press(box.stays);
      await page.waitForTimeout(100);
      assert.ok(await dialog.isVisible(), `box ${index} stays after ${box.stays}`);
    }
    if (box.key) await page.keyboard.press(box.key);
    else await dialog.getByRole('button', { name: box.press, exact: true }).click();
    const answered = await lineMatching(new RegExp(`^box ${index} answered `));
    assert.equal(answered, `box ${index} answered ${box.answer}`);
  }

  assert.equal(await lineMatching(/^post to another thread/),
    'post to another thread 0, error 1444');
  await page.waitForFunction(
    () => document.getElementById('status').textContent === 'ended with code 0', null,
    { polling: 50, timeout: 10000 });
  assert.equal(await page.getByRole('dialog').count(), 0);
  assert.deepEqual(problems, []);
});
