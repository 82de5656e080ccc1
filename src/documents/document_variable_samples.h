#pragma once

#include "documents/document_variables.h"

namespace kalinor {

// Example texts for the 41 variables, in catalogue order: what the variable catalogue and the
// template manager show when no real student is at hand.
const DocumentVariableValues &documentVariableSampleValues();

} // namespace kalinor
