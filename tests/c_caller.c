/* The interface as a C caller meets it: in C a status is an int like any other, so a caller may
 * hand the library any value, named by the enum or not. The header also compiles here as C. */
#include "tobrel/tobrel.h"

const char* status_text_from_c(int status);

const char* status_text_from_c(int status) {
  return tobrel_status_text((tobrel_status)status);
}
