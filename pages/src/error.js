// Error page: what the window shows when a page of the store could not be loaded. The shell
// opens it at the local origin with the failure in the query:
//   address      the store address that failed
//   reason       "offline" (no network on this computer), "no-answer" (the store does not
//                answer: refused, no such host, time-out), "certificate" or "status"
//   problem      why the certificate was refused, names joined by commas ("certificate")
//   status       the HTTP status of an error answer without a body ("status")
//   from, until  the certificate's validity, ISO 8601 ("certificate"; shown when both are dates)
//   form         "1" when the failed load was a form the page sent (a POST)
// "Try again" loads the address again. The page also does so by itself where the failure can
// pass: once the store answers again after a network failure, and after a growing pause after a
// server error (5xx). A form's address alone would be loaded without what was typed in the
// form, so for a form both go back to the page it was sent from instead, once the store answers:
// the engine gives that page back with what was typed in it, and the clerk sends it again, or
// not. There is never a way past a certificate error. In scanner mode a scan opens the saved
// catalog with the code searched.
import { localScanner } from './local_scanner.js';
import { storeWatch, WATCH_INTERVAL_MS } from './probe.js';
import { keepTabOnPage } from './tab_ring.js';

const $ = (id) => document.getElementById(id);
const query = new URLSearchParams(location.search);
const day = new Intl.DateTimeFormat('en-US', { dateStyle: 'medium' });

// The pauses before a server error's page is asked for again: doubling from the first, up to
// the last, which then repeats. How many tries of one address were made is kept for the tab,
// and counts on when this page opens soon after the last try: the try failed again.
const RETRY_FIRST_MS = 5000;
const RETRY_LAST_MS = 300000;
const TRIED_WITHIN_MS = 60000;
const TRIES_KEY = 'velmora-error-tries';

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

function seconds(ms) {
  const s = Math.round(ms / 1000);
  return s < 120 ? `${s} seconds` : `${Math.round(s / 60)} minutes`;
}

// Why a certificate is refused, in the words of the page; an unknown name reads as the last.
const PROBLEMS = {
  'unknown-issuer': 'It was not issued by an authority that this computer trusts.',
  'other-name': (host) => `It was issued for another name, not for ${host}.`,
  'not-yet-valid': 'It is not valid yet.',
  expired: 'It has expired.',
  revoked: 'It has been withdrawn by the authority that issued it.',
  insecure: 'It is signed in a way that is no longer safe.',
  unverifiable: 'It could not be checked.',
};

function problems(text, host) {
  const said = new Set();
  for (const name of (text ?? '').split(',')) {
    const words = PROBLEMS[Object.hasOwn(PROBLEMS, name) ? name : 'unverifiable'];
    said.add(typeof words === 'function' ? words(host) : words);
  }
  return [...said];
}

// The tries of this address so far, counted on while one error page follows the next.
function triesBefore(address) {
  try {
    const kept = JSON.parse(sessionStorage.getItem(TRIES_KEY) ?? 'null');
    const recent = Date.now() - kept?.at < TRIED_WITHIN_MS;
    return kept?.address === address && recent && Number.isInteger(kept.tries) ? kept.tries : 0;
  } catch {
    return 0;
  }
}

function keepTries(address, tries) {
  try {
    sessionStorage.setItem(TRIES_KEY, JSON.stringify({ address, tries, at: Date.now() }));
  } catch {
    // no storage: every pause is the first
  }
}

function retryPause(tries) {
  return Math.min(RETRY_FIRST_MS * 2 ** Math.min(tries, 20), RETRY_LAST_MS);
}

const every = seconds(WATCH_INTERVAL_MS);

// What the page says, and how it goes on by itself: `watch` when it waits for the store to
// answer again, `retry` (ms) when it asks for the address again after that pause.
function failure(reason, host, tries) {
  if (reason === 'offline') {
    return {
      heading: 'There is no network on this computer',
      advice: [
        'Check that the network cable is plugged in or that Wi-Fi is on.',
        'Velmora tries again by itself as soon as the network is back.',
      ],
      watch: true,
    };
  }
  if (reason === 'certificate') {
    const [from, until] = [date(query.get('from')), date(query.get('until'))];
    return {
      heading: `The store's identity could not be verified: the certificate of ${host} is not trusted`,
      reasons: problems(query.get('problem'), host),
      advice: from && until ? [`The certificate is valid from ${from} to ${until}.`] : [],
      warning: 'Do not enter passwords or card numbers here.',
    };
  }
  if (reason === 'status') {
    const status = query.get('status') ?? '';
    const known = /^[1-5]\d\d$/.test(status);
    const heading = known ? `The store answered with an error (${status})` : 'The store answered with an error';
    if (!status.startsWith('5') || !known) {
      return { heading, advice: ['The page may have moved. Try again, or go to another area of the store.'] };
    }
    const pause = retryPause(tries);
    return {
      heading,
      advice: [
        'The store has a problem of its own; it is usually over soon.',
        `Velmora tries again by itself in ${seconds(pause)}, and waits longer each time.`,
      ],
      retry: pause,
    };
  }
  return {
    heading: 'The store does not answer',
    advice: [
      'It may be down for a moment, or this computer cannot reach it.',
      `Velmora tries again by itself every ${every}, and at once when the network comes back.`,
    ],
    watch: true,
  };
}

const address = query.get('address') ?? '';
const target = storeAddress(address);
const form = query.get('form') === '1';
const reason = query.get('reason');
const tries = reason === 'status' && !form ? triesBefore(target) : 0;
const shown = failure(reason, new URL(target).hostname, tries);
if (form) {
  // What goes on by itself goes back to the form's page, never to its address alone.
  shown.advice = [
    'What you typed in the form is kept. Once the store answers, Velmora brings the form back ' +
      'for you to send again.',
  ];
  delete shown.retry;
}

function lines(list, id) {
  const el = $(id);
  el.replaceChildren(
    ...list.map((text) => {
      const item = document.createElement(el.tagName === 'UL' ? 'li' : 'p');
      item.textContent = text;
      return item;
    }),
  );
  el.hidden = list.length === 0;
}

$('h').textContent = shown.heading;
lines(shown.reasons ?? [], 'reasons');
lines(shown.advice ?? [], 'advice');
$('warning').textContent = shown.warning ?? '';
$('warning').hidden = !shown.warning;
$('address').textContent = address;
keepTabOnPage();
const scanner = localScanner((code) => location.assign(`index.html?offline&code=${encodeURIComponent(code)}`));
if (form) {
  // The form's page, with what was typed in it, is the entry before this one.
  const store = storeWatch(() => history.back());
  $('retry').addEventListener('click', () => void store.probe());
  if (shown.watch) store.watch();
  // Reload (Ctrl+R) on this page is the clerk's "try again" too.
  if (performance.getEntriesByType('navigation')[0]?.type === 'reload') void store.probe();
} else {
  $('retry').addEventListener('click', () => {
    keepTries(target, 0);
    scanner.leave(target);
  });
  if (shown.watch) storeWatch(() => scanner.leave(target)).watch();
  if (shown.retry !== undefined) {
    setTimeout(() => {
      keepTries(target, tries + 1);
      scanner.leave(target);
    }, shown.retry);
  }
}
$('retry').focus();
