// Error page: what the window shows when a page of the store could not be loaded. The shell
// opens it at the local origin with the failure in the query:
//   address      the store address that failed
//   reason       "network" (no connection, no such host, time-out), "certificate" or "status"
//   status       the HTTP status of an error answer without a body ("status")
//   from, until  the certificate's validity, ISO 8601 ("certificate"; shown when both are dates)
// "Try again" loads the address again; after a network failure the page also does so by itself
// once the store answers. There is never a way past a certificate error. In scanner mode a scan
// opens the saved catalog with the code searched.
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
const { heading, detail, watch } = failure(query.get('reason'), target);

$('h').textContent = heading;
$('detail').textContent = detail;
$('detail').hidden = detail === '';
$('address').textContent = address;
const scanner = localScanner((code) => location.assign(`index.html?offline&code=${encodeURIComponent(code)}`));
$('retry').addEventListener('click', () => scanner.leave(target));
$('retry').focus();
if (watch) storeWatch(() => scanner.leave(target)).watch();
