/*
 * Builds the JavaScript that the Chromium engine injects into pages. One template document script
 * gets TAB_STOPS and VIEW_FOCUS_KEY spliced in once and is then cached. It wires the title and
 * page bindings, Tab leaving the page, clipboard forwarding, a view-focus switch, cursor reports
 * and the synchronous host-object proxy. Small generated scripts act on that setup: FocusEndScript
 * reuses the tab-stop query, ViewFocusScript calls the focus setter that the document script
 * stored on the window, and PutOnClipboardScript drives a copy that the page does not see.
 */
#include "engine/chromium/page_scripts.h"

#include "base/text.h"
#include "engine/json.h"

// Both are spelled in the document script too.
const char kHostCallPath[] = "/__webview2_standin_host_call";
// The title binding receives document.title each time it differs from the last value sent.
const char kTitleBinding[] = "__webview2StandInTitle";
// The page binding receives single strings: "focus next" or "focus previous", "clipboard "
// followed by the text, and "cursor " followed by a CSS name.
const char kPageBinding[] = "__webview2StandInPage";

namespace {

// Where the document script keeps its view focus setter: a registered symbol, out of the page's
// names.
constexpr char kViewFocusKey[] = "Symbol.for('webview2StandInViewFocus')";

// The page's tab stops in order: positive tabindex first, by value, then the rest as they come.
constexpr char kTabStops[] = R"JS((() => {
  const all = [...document.querySelectorAll(
      'a[href], area[href], button, input, select, textarea, iframe, summary, [tabindex], [contenteditable]')]
      .filter((e) => e.tabIndex >= 0 && !e.disabled && e.type !== 'hidden' && e.getClientRects().length > 0);
  return all.filter((e) => e.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex)
      .concat(all.filter((e) => e.tabIndex === 0));
}))JS";

// Replaces every occurrence of name with text. Each search resumes after the inserted text, so a
// text that itself contains name is not expanded again.
std::string Replaced(std::string script, const std::string& name, const std::string& text) {
  for (size_t at = script.find(name); at != std::string::npos; at = script.find(name, at + text.size()))
    script.replace(at, name.size(), text);
  return script;
}

// Splices the tab-stop query in as a function expression, so TAB_STOPS() in a script calls it.
std::string WithTabStops(std::string script) { return Replaced(std::move(script), "TAB_STOPS", kTabStops); }

// Runs once per document as an immediately called arrow function. Each binding is read and then
// deleted from globalThis, so page code cannot call it by that name. A feature whose binding is
// absent is skipped, and the Tab and focus parts install only in the top window. The Tab check
// runs in a capturing listener and the exit in a bubbling one, so a page handler that prevents the
// default in between keeps the focus. Reading sync.NAME first sends {name}; a truthy answer gives
// a proxy whose methods send {name, method, args}, and whose then is undefined, so awaiting the
// proxy does not call the host.
constexpr char kDocumentScriptTemplate[] = R"JS((() => {
  const report = globalThis.__webview2StandInTitle;
  delete globalThis.__webview2StandInTitle;
  if (report) {
    let last;
    const post = () => { const title = document.title; if (title !== last) { last = title; report(title); } };
    new MutationObserver(post).observe(document, {subtree: true, childList: true, characterData: true});
    // The first report waits for the title as parsed, or for the end of parsing when it has none.
    document.addEventListener('DOMContentLoaded', post);
  }
  const tell = globalThis.__webview2StandInPage;
  delete globalThis.__webview2StandInPage;
  if (tell) {
    // Tab on the page's last tab stop (Shift+Tab on its first) takes the focus out of the page,
    // unless a handler of the page's took the key first. Decided here, not by Chromium, whose own
    // way out depends on where its browser put the focus last.
    if (window === window.top) {
      let edge = false;
      addEventListener('keydown', (e) => {
        if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
        const stops = TAB_STOPS(), active = document.activeElement;
        const at = active && active !== document.body ? stops.indexOf(active) : -2;
        edge = active && active.tagName === 'IFRAME' ? false
             : at === -2 ? stops.length === 0
             : at === (e.shiftKey ? 0 : stops.length - 1);
      }, true);
      addEventListener('keydown', (e) => {
        if (e.key !== 'Tab' || !edge || e.defaultPrevented) return;
        edge = false;
        e.preventDefault();
        if (document.activeElement) document.activeElement.blur();
        tell(e.shiftKey ? 'focus previous' : 'focus next');
      });
    }
    // What a copy or cut puts on the clipboard, after the page's own handlers below the window.
    const copied = (e) => {
      let text;
      if (e.defaultPrevented) {
        text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      } else {
        const a = document.activeElement;
        const field = a && (a.tagName === 'TEXTAREA' || a.tagName === 'INPUT') && a.selectionStart !== null;
        text = field ? a.value.substring(a.selectionStart, a.selectionEnd) : String(getSelection());
      }
      if (text) tell('clipboard ' + text);
    };
    addEventListener('copy', copied);
    addEventListener('cut', copied);
    // The asynchronous clipboard writes to Chromium's own clipboard: the text it took goes on to
    // the Windows one. Reads stay Chromium's, as the runtime asks the user before a page reads.
    const clipboard = navigator.clipboard;
    if (clipboard) {
      const writeText = clipboard.writeText.bind(clipboard), write = clipboard.write.bind(clipboard);
      clipboard.writeText = (text) => writeText(text).then(() => tell('clipboard ' + String(text)));
      clipboard.write = (items) => write(items).then(async () => {
        const item = [...items].find((i) => i.types.includes('text/plain'));
        if (item) tell('clipboard ' + await (await item.getType('text/plain')).text());
      });
    }
    // The view's keyboard focus as the page sees it, which Chromium's headless page never loses:
    // document.hasFocus(), and focus and blur on the focused element and the window.
    if (window === window.top) {
      let viewFocused = true;
      const hasFocus = Document.prototype.hasFocus;
      Document.prototype.hasFocus = function () { return viewFocused && hasFocus.call(this); };
      Object.defineProperty(window, VIEW_FOCUS_KEY, {value: (focused) => {
        if (focused === viewFocused) return;
        viewFocused = focused;
        const active = document.activeElement;
        const element = active && active !== document.body ? active : null;
        if (focused) dispatchEvent(new FocusEvent('focus'));
        if (element) {
          element.dispatchEvent(new FocusEvent(focused ? 'focus' : 'blur'));
          element.dispatchEvent(new FocusEvent(focused ? 'focusin' : 'focusout', {bubbles: true}));
        }
        if (!focused) dispatchEvent(new FocusEvent('blur'));
      }});
    }
    // The cursor under the mouse, as far as the page's style tells it.
    const plain = /^(button|submit|reset|checkbox|radio|range|color|file|image|hidden)$/;
    const overText = (x, y) => {
      const range = document.caretRangeFromPoint(x, y);
      if (!range || range.startContainer.nodeType !== Node.TEXT_NODE) return false;
      const node = range.startContainer, around = document.createRange();
      around.setStart(node, Math.max(0, range.startOffset - 1));
      around.setEnd(node, Math.min(node.length, range.startOffset + 1));
      const box = around.getBoundingClientRect();
      return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
    };
    let cursor;
    addEventListener('mousemove', (e) => {
      const target = e.target instanceof Element ? e.target : null;
      let name = target ? getComputedStyle(target).cursor : 'default';
      if (name === 'auto') {
        const field = target.isContentEditable || target.tagName === 'TEXTAREA' ||
                      (target.tagName === 'INPUT' && !plain.test(target.type));
        name = field || overText(e.clientX, e.clientY) ? 'text' : 'default';
      }
      if (name !== cursor) { cursor = name; tell('cursor ' + name); }
    }, {capture: true, passive: true});
  }
  const call = (body) => {
    const request = new XMLHttpRequest();
    request.open('POST', '/__webview2_standin_host_call', false);
    request.send(JSON.stringify(body));
    const answer = JSON.parse(request.responseText);
    if ('error' in answer) {
      const error = new Error(answer.message);
      error.number = answer.error;
      throw error;
    }
    return answer.result;
  };
  const object = (name) => new Proxy({}, {
    get: (_, method) => typeof method !== 'string' || method === 'then' ? undefined
                                                                         : (...args) => call({name, method, args}),
  });
  const sync = new Proxy({}, {
    get: (_, name) => typeof name === 'string' && call({name}) ? object(name) : undefined,
  });
  const chrome = globalThis.chrome || (globalThis.chrome = {});
  Object.defineProperty(chrome, 'webview', {value: {hostObjects: {sync}}, configurable: true});
})();)JS";

}  // namespace

// Built on first use and cached; the returned reference stays valid for the rest of the program.
const std::string& DocumentScript() {
  static const std::string script = Replaced(WithTabStops(kDocumentScriptTemplate), "VIEW_FOCUS_KEY", kViewFocusKey);
  return script;
}

// Appends a call with a literal argument, so FocusEndScript(true) ends in "(true)". Because it
// uses the same tab-stop order as the Tab handling, the first and last stops match what Tab
// reaches.
std::string FocusEndScript(bool last) {
  return WithTabStops(R"JS(((last) => {
  const stops = TAB_STOPS();
  const target = last ? stops[stops.length - 1] : stops[0];
  if (target) target.focus();
  else if (document.activeElement) document.activeElement.blur();
}))JS") + "(" + (last ? "true" : "false") + ")";
}

// The optional call does nothing in a subframe or before the document script has run, where no
// setter exists. The setter ignores a value equal to its current one, so repeated calls fire no
// duplicate focus events.
std::string ViewFocusScript(bool focused) {
  return "window[" + std::string(kViewFocusKey) + "]?.(" + (focused ? "true" : "false") + ")";
}

// The text is embedded as a JSON string literal, which JavaScript also reads as a string. The
// capturing listeners call stopImmediatePropagation, so the document script's own copy listener
// does not report this copy back through the page binding. The finally removes both listeners even
// when execCommand throws, and the script returns execCommand's result.
std::string PutOnClipboardScript(const std::wstring& text) {
  // The copy command is enabled without a selection once beforecopy is cancelled.
  return "((text) => {"
         "  const put = (e) => {"
         "    e.stopImmediatePropagation();"
         "    e.preventDefault();"
         "    if (e.type === 'copy') e.clipboardData.setData('text/plain', text);"
         "  };"
         "  addEventListener('beforecopy', put, true);"
         "  addEventListener('copy', put, true);"
         "  try { return document.execCommand('copy'); } finally {"
         "    removeEventListener('beforecopy', put, true);"
         "    removeEventListener('copy', put, true);"
         "  }"
         "})(" +
         Json(ToUtf8(text)).Write() + ")";
}
