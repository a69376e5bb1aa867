// One-off: screenshots of the results view for docs/ (not a test).
import { launch, openPage, readResults, serve } from './harness.mjs';
const browser = await launch(); const server = await serve();
try {
  const url = `${server.url}index.html?bench=all&runs=5`;
  let page = await openPage(browser, url, { width: 1280, height: 800 });
  await readResults(page, { timeoutMs: 900000 });
  await page.close();
  page = await openPage(browser, url, { width: 1280, height: 800 });
  const doc = await readResults(page, { timeoutMs: 900000 });
  await page.waitForFunction(() => document.getElementById('results-view').dataset.charts !== undefined);
  const earlier = await page.$eval('.rv-earlier', (s) => s.options[1].value);
  await page.select('.rv-earlier', earlier);
  await page.waitForFunction(() => !document.querySelector('.rv-compare').hidden);
  await page.setViewport({ width: 1100, height: 2600 });
  await new Promise((r) => setTimeout(r, 500));
  await (await page.$('#results-view')).screenshot({ path: '/tmp/pr/desktop.png' });
  await page.setViewport({ width: 360, height: 3600 });
  await new Promise((r) => setTimeout(r, 500));
  await (await page.$('#results-view')).screenshot({ path: '/tmp/pr/phone.png' });
  console.log(JSON.stringify(doc.results), page.pageErrors, page.consoleLines.filter((l) => !l.startsWith('log')));
} finally { await browser.close(); await server.stop(); }
