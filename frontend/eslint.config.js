// Lint of the page: ESLint's and typescript-eslint's recommended rules with type information, the
// rules of hooks, and the rule that screens reach the back end only through the typed operations.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      // useLoad takes a dependency list like useEffect: check it the same way.
      "react-hooks/exhaustive-deps": ["error", { additionalHooks: "^useLoad$" }],
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/bridge", "./bridge"],
              importNames: ["app", "makeApi", "apiOver"],
              message: "Call the back end through the typed operations: import { api } from the api module.",
            },
          ],
        },
      ],
    },
  },
  // Preact's act() hands back a promise even when it runs synchronously; tests call it bare.
  // Fakes of the transport are async functions that need not await anything.
  {
    files: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    rules: { "@typescript-eslint/no-floating-promises": "off", "@typescript-eslint/require-await": "off" },
  },
  // Type-level checks use values of the error type on purpose, under @ts-expect-error.
  {
    files: ["src/**/*.test-d.ts"],
    rules: {
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
    },
  },
  // The typed module sits on the transport, and the transport's own tests drive it directly.
  { files: ["src/api/**", "src/bridge.test.ts"], rules: { "no-restricted-imports": "off" } },
  { files: ["eslint.config.js"], extends: [tseslint.configs.disableTypeChecked] },
);
