/* A host tag library without GetTagName; every other function answers a fixed value. */
#include <stdint.h>

/* Default visibility keeps each function exported even when the library is built with hidden
   symbols by default, so dlsym can find it. */
#define API __attribute__((visibility("default")))

API float GetTagReading(int32_t inputIndex) {
    /* Answers depend on the arguments, so a swapped or dropped argument changes the result: 16
       gives 16.5. */
    return (float)inputIndex + 0.5f;
}
API int32_t SetTagReading(int32_t inputIndex, float value) {
    return inputIndex + (int32_t)value;
}
API int32_t SetTagOutputValue(int32_t outputIndex, float value, int32_t a, int32_t b) {
    return outputIndex + (int32_t)value + a + b;
}
API int32_t ReadInputModule(void) {
    return 7;
}
API int32_t IsAutoloaderRunning(void) {
    return 1;
}
API int32_t DisplayTagNumberDlg(intptr_t owner, int32_t kind, int32_t current, const char* title) {
    (void)owner;
    (void)title;
    /* kind 1 with current 17 gives 1 * 10000 + 17 = 10017. */
    return kind * 10000 + current;
}
