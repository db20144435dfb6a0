// Report files from the preview: the message after an export and, in a browser, where the page
// downloads the file the program wrote.

// The last element of a path written on this machine or on Windows.
export function fileName(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}

// The program serves its report folder to the page it serves.
export function downloadHref(path: string): string {
  return "/files/laporan/" + encodeURIComponent(fileName(path));
}

// "PDF dibuat: <path>" in the window, which opens the file itself; in a browser the file arrives as a
// download, so its name says more than a path on the serving machine.
export function exportMessage(label: "PDF" | "Excel", path: string, browser: boolean): string {
  return `${label} dibuat: ${browser ? fileName(path) : path}`;
}
