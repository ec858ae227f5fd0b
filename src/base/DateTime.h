#pragma once
// The PC's local date and time, passed into the model so every result that
// carries a date (EEPROM header, EDS files) is reproducible under test.

namespace fieldset {

struct LocalDateTime {
  int Year = 2000;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

}  // namespace fieldset
