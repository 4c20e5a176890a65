#pragma once

// The build's date ("Mmm dd yyyy") and time ("hh:mm:ss").
const char* BuildDate();
const char* BuildTime();
