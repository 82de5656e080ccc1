#pragma once

namespace kalinor::test {

// Pins the time zone for the whole test run: Europe/Moscow unless the runner chose another
// through TZ. Runs before the Qt application object is made.
void pinTestTimeZone();

} // namespace kalinor::test
