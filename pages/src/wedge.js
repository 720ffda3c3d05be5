// Scanner wedge detector: tells the keystroke bursts of a keyboard-wedge barcode scanner from
// a person typing, by key values and event time stamps alone. Pure: no page, timers or storage.

const GAP_MS = 35; // largest gap (ms) between two presses of one burst, inclusive
const MIN_LEN = 4; // fewest characters that make a scan
const MAX_LEN = 64; // most characters the buffer holds
const CODE = /^[A-Za-z0-9._-]+$/;

// Whether a text is a code that a scan can give.
export const isCode = (text) => text.length >= MIN_LEN && text.length <= MAX_LEN && CODE.test(text);

export class Wedge {
  constructor() {
    this.reset();
  }

  reset() {
    this.buf = '';
    this.last = -Infinity;
  }

  // k: { key, time } of one keydown. Returns { code, swallow }: the scanned code when this press
  // completes a valid scan (else null), and whether the page must not see the key.
  feed(k) {
    const fast = k.time - this.last <= GAP_MS;
    this.last = k.time;

    if (k.key === 'Enter') {
      const candidate = fast && this.buf.length >= MIN_LEN ? this.buf : null;
      this.buf = '';
      return {
        code: candidate !== null && CODE.test(candidate) ? candidate : null,
        swallow: candidate !== null,
      };
    }
    if (k.key.length !== 1) {
      this.buf = '';
      return { code: null, swallow: false };
    }
    this.buf = fast && this.buf.length < MAX_LEN ? this.buf + k.key : k.key;
    return { code: null, swallow: this.buf.length >= MIN_LEN };
  }
}
