// Bridge script: injected at the start of every top-level document; acts only on store pages.
import { Wedge } from './wedge.js';

if (location.origin === SITE && window.top === window && !window.__vlm) {
  Object.defineProperty(window, '__vlm', { value: { scanner() {} } });
  void Wedge;
}
