// The shop mark: a small stylised shop building in amber and grey.
export function ShopMark({ size = 32 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" aria-hidden="true">
      <path d="M4 12 L7 5 H25 L28 12 Z" fill="#FFB020" />
      <path d="M4 12 h6 v2 a3 3 0 0 1 -6 0 Z M10 12 h6 v2 a3 3 0 0 1 -6 0 Z M16 12 h6 v2 a3 3 0 0 1 -6 0 Z M22 12 h6 v2 a3 3 0 0 1 -6 0 Z" fill="#8A5A0B" />
      <rect x="6" y="16" width="20" height="12" fill="#3A444F" />
      <rect x="9" y="19" width="6" height="9" fill="#7C8794" />
      <rect x="18" y="19" width="6" height="5" fill="#FFD27A" />
      <rect x="4" y="28" width="24" height="1.5" fill="#7C8794" />
    </svg>
  );
}
