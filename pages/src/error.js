// Error page: what the window shows when a page of the store could not be loaded. The shell
// opens it at the local origin with the failure in the query:
//   address      the store address that failed
//   reason       "network" (no connection, no such host, time-out), "certificate" or "status"
//   status       the HTTP status of an error answer without a body ("status")
//   from, until  the certificate's validity, ISO 8601 ("certificate"; shown when both are dates)
//   form         "1" when the failed load was a form the page sent (a POST)
// "Try again" loads the address again; after a network failure the page also does so by itself
// once the store answers. A form's address alone would be loaded without what was typed in the
// form, so for a form both go back to the page it was sent from instead, once the store answers:
// the engine gives that page back with what was typed in it, and the clerk sends it again, or
// not. There is never a way past a certificate error. In scanner mode a scan opens the saved
// catalog with the code searched.
import { localScanner } from './local_scanner.js';
import { storeWatch } from './probe.js';

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const day = new Intl.DateTimeFormat('en-US', { dateStyle: 'medium' });

// Only a store address is loaded again; anything else falls back to the workspace.
function storeAddress(text) {
  try {
    const url = new URL(text);
    if (url.origin === SITE) return url.href;
  } catch {
    // not an address
  }
  return `${SITE}/workspace`;
}

function date(text) {
  const d = text ? new Date(text) : null;
  return d && !Number.isNaN(d.getTime()) ? day.format(d) : '';
}

// The heading and the line under it; `watch` when the page waits for the store to answer again.
function failure(reason, target) {
  if (reason === 'certificate') {
    const [from, until] = [date(query.get('from')), date(query.get('until'))];
    return {
      heading:
        `The store's identity could not be verified: the certificate of ${new URL(target).hostname} ` +
        'is not trusted',
      detail: from && until ? `The certificate is valid from ${from} to ${until}.` : '',
    };
  }
  if (reason === 'status') {
    const status = query.get('status') ?? '';
    return {
      heading: /^[1-5]\d\d$/.test(status)
        ? `The store answered with an error (${status})`
        : 'The store answered with an error',
      detail: '',
    };
  }
  return { heading: 'Velmora cannot reach the store', detail: '', watch: true };
}

const address = query.get('address') ?? '';
const target = storeAddress(address);
const form = query.get('form') === '1';
const failed = failure(query.get('reason'), target);
const { heading, watch } = failed;
const detail = form
  ? 'What you typed in the form is kept. Once the store answers, Velmora brings the form back ' +
    'for you to send again.'
  : failed.detail;

$('h').textContent = heading;
$('detail').textContent = detail;
$('detail').hidden = detail === '';
$('address').textContent = address;
const scanner = localScanner((code) => location.assign(`index.html?offline&code=${encodeURIComponent(code)}`));
if (form) {
  // The form's page, with what was typed in it, is the entry before this one.
  const store = storeWatch(() => history.back());
  $('retry').addEventListener('click', () => void store.probe());
  if (watch) store.watch();
  // Reload (Ctrl+R) on this page is the clerk's "try again" too.
  if (performance.getEntriesByType('navigation')[0]?.type === 'reload') void store.probe();
} else {
  $('retry').addEventListener('click', () => scanner.leave(target));
  if (watch) storeWatch(() => scanner.leave(target)).watch();
}
$('retry').focus();
