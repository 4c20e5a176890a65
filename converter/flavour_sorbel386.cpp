/*
 * Defines the constant that makes a build Sorbel/386, with progress lines off.
 */
#include "converter/converter_flavour.h"
#include "converter/converter_messages.h"

constexpr ConverterFlavour kConverterFlavour = {"Sorbel/386", kSorbelTitle386, false,
                                                __DATE__,     __TIME__,        "sorbel386"};
