#pragma once

// Filled by the settings work.
