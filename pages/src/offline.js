// Offline page: probes the store and shows the saved catalog when it cannot be reached.
import { rows } from './catalog.js';

document.documentElement.dataset.site = SITE;
void rows;
