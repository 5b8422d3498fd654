import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

// Clicking a link in the text never opens it, with or without modifier keys (a browser
// would otherwise follow Ctrl-click or middle-click out of the app).

export const linkGuardKey = new PluginKey('linkGuard');

function insideLink(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('a[href]') !== null;
}

export const LinkGuard = Extension.create({
  name: 'linkGuard',

  addProseMirrorPlugins() {
    const guard = (_view: unknown, event: Event) => {
      if (insideLink(event.target)) event.preventDefault();
      return false;
    };
    return [
      new Plugin({
        key: linkGuardKey,
        props: { handleDOMEvents: { click: guard, auxclick: guard } },
      }),
    ];
  },
});
