import { appVersion } from './appInfo';

/** Shown until the real welcome screen exists. */
export function WelcomePlaceholder() {
  return (
    <main className="welcome">
      <h1>Velmar</h1>
      <p className="version">{appVersion}</p>
    </main>
  );
}
