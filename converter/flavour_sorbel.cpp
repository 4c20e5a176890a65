/*
 * Defines the constant that makes a build Sorbel/2, with progress lines on.
 */
#include "converter/converter_flavour.h"
#include "converter/converter_messages.h"

constexpr ConverterFlavour kConverterFlavour = {"Sorbel/2", kSorbelTitle2, true, __DATE__,
                                                __TIME__};
