// Filled by the tests of the students screens.
