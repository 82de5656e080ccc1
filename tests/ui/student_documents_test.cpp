// Filled by the screens' own tests.
