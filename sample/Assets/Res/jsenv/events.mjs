// A small event emitter for script code.
import jsenv from "./init.mjs";
export class EventEmitter {
  constructor() { this._h = new Map(); }
  on(name, fn) { (this._h.get(name) || this._h.set(name, []).get(name)).push(fn); return this; }
  off(name, fn) { const l = this._h.get(name); if (l) this._h.set(name, l.filter((f) => f !== fn)); return this; }
  once(name, fn) { const w = (...a) => { this.off(name, w); fn(...a); }; return this.on(name, w); }
  emit(name, ...args) { for (const f of [...(this._h.get(name) || [])]) f(...args); return this; }
}
jsenv.EventEmitter = EventEmitter;
export default EventEmitter;
