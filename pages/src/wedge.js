// Scanner wedge detector: tells a keyboard-wedge scanner's keystroke bursts from typing.
export class Wedge {}
