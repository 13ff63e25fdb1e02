/* A foreign client of datefmt32, in C: loads the module with dlopen, calls its exported
 * entry points and the formatter through the function tables of datefmt32.h, and prints
 * one line per call for the test that runs it. Usage: foreignclient MODULE */
#include "datefmt/datefmt32.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* These identifiers come from the initializer macros of datefmt32.h; tst_dateformatobject checks
   that the macros match the C++ constants. */
static const DateFmtGuid kClsid = DATEFMT_CLSID_INIT;
static const DateFmtGuid kIidFormatter = DATEFMT_IID_IDATEFORMATTER_INIT;
static const DateFmtGuid kIidFactory = DATEFMT_IID_ICLASSFACTORY_INIT;
static const DateFmtGuid kIidUnknown = DATEFMT_IID_IUNKNOWN_INIT;

/* UTF-16 to UTF-8 for texts of the basic plane. */
static void printText(const DateFmtChar* text, int length)
{
    for (int i = 0; i < length; ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            putchar((int)c);
        } else if (c < 0x800) {
            putchar((int)(0xC0 | (c >> 6)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else {
            putchar((int)(0xE0 | (c >> 12)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        }
    }
}

/* The copy stops one unit short of room, so the terminator always fits. The return is the count of
   units without the terminator; for example, "31/12/1998" with room 32 gives 10. */
static size_t widen(const char* ascii, DateFmtChar* out, size_t room)
{
    size_t n = 0;
    for (; ascii[n] && n + 1 < room; ++n)
        out[n] = (DateFmtChar)ascii[n];
    out[n] = 0;
    return n;
}

static void format(DateFmtFormatter* f, const char* name, const DateFmtVariant* value,
                   const char* pattern, uint32_t capacity, uint32_t lcid)
{
    DateFmtChar wide[64];
    DateFmtChar result[DATEFMT_RESULT_CAPACITY];
    /* A call that never writes the length shows as -1 in the printed line. */
    int16_t length = -1;
    widen(pattern, wide, 64);
    /* Pre-filling the result with the 9 units of "untouched" shows whether a failing call left the
       buffer alone. */
    widen("untouched", result, DATEFMT_RESULT_CAPACITY);
    /* In the expected output, a capacity of 0 formats into the full result buffer, while a nonzero
       capacity counts the terminator. */
    DateFmtResult hr = f->vtbl->FormatDate(f, value, wide, result, capacity, lcid, 0, 0, &length);
    printf("%s 0x%08X %d ", name, (unsigned)hr, length);
    /* On success only length units are printed; on any failure exactly the 9 units of the
       pre-filled text are printed. */
    printText(result, hr == DATEFMT_S_OK ? length : 9);
    putchar('\n');
}

int main(int argc, char** argv)
{
    /* The program exits with 2 for a wrong argument count, 1 for a load, export or creation
       failure, and 0 once every line has printed. */
    if (argc != 2)
        return 2;
    /* Kept mapped after dlclose: the libraries the module brings in (Qt's) keep small
     * allocations for the process's life, which must stay reachable for leak checkers. */
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        printf("dlopen %s\n", dlerror());
        return 1;
    }
    /* These are the four exports of a COM-style in-process module, looked up by name and cast to
       the function types of datefmt32.h. */
    DateFmtGetClassObjectFn getClassObject =
        (DateFmtGetClassObjectFn)dlsym(module, "DllGetClassObject");
    DateFmtEntryFn canUnloadNow = (DateFmtEntryFn)dlsym(module, "DllCanUnloadNow");
    DateFmtEntryFn registerServer = (DateFmtEntryFn)dlsym(module, "DllRegisterServer");
    DateFmtEntryFn unregisterServer = (DateFmtEntryFn)dlsym(module, "DllUnregisterServer");
    if (!getClassObject || !canUnloadNow || !registerServer || !unregisterServer) {
        printf("missing export\n");
        return 1;
    }
    /* Before any object exists, the test expects 0x00000000 here, meaning the module may unload. */
    printf("unload-at-start 0x%08X\n", (unsigned)canUnloadNow());

    /* out points at itself, so the printed "null" proves the failed call below cleared it. */
    void* out = &out;
    /* The IUnknown identifier is passed as the class, which is not a class this module serves. */
    const DateFmtResult otherClass = getClassObject(&kIidUnknown, &kIidFactory, &out);
    printf("other-class 0x%08X %s\n", (unsigned)otherClass, out ? "set" : "null");

    DateFmtClassFactory* factory = NULL;
    printf("class-object 0x%08X\n",
           (unsigned)getClassObject(&kClsid, &kIidFactory, (void**)&factory));
    if (!factory)
        return 1;
    /* A non-null outer object asks for aggregation, and the test expects the factory to refuse it. */
    DateFmtUnknown outer = {NULL};
    printf("aggregation 0x%08X\n",
           (unsigned)factory->vtbl->CreateInstance(factory, &outer, &kIidUnknown, &out));
    /* Asking for the factory's own interface from CreateInstance is expected to fail with
       no-interface. */
    printf("wrong-interface 0x%08X\n",
           (unsigned)factory->vtbl->CreateInstance(factory, NULL, &kIidFactory, &out));
    DateFmtFormatter* formatter = NULL;
    printf("create 0x%08X\n", (unsigned)factory->vtbl->CreateInstance(factory, NULL, &kIidFormatter,
                                                                      (void**)&formatter));
    /* The factory is released at once, so from here on only the live formatter keeps canUnloadNow
       at 0x00000001. */
    factory->vtbl->Release(factory);
    if (!formatter)
        return 1;
    printf("unload-while-alive 0x%08X\n", (unsigned)canUnloadNow());

    DateFmtVariant date;
    memset(&date, 0, sizeof date);
    date.vt = DATEFMT_VT_DATE;
    date.value.date = 36160.0; /* 31 December 1998 */
    format(formatter, "medium", &date, "dd-mmm-yy", 0, 1033);
    format(formatter, "german", &date, "dddd d. mmmm yyyy", DATEFMT_RESULT_CAPACITY, 1031);
    /* "mmmm" gives "December": 8 units plus the terminator need 9, so a capacity of 8 fails and
       leaves "untouched". */
    format(formatter, "buffer-too-small", &date, "mmmm", 8, 1033);

    DateFmtChar text[32];
    DateFmtVariant dateText;
    memset(&dateText, 0, sizeof dateText);
    dateText.vt = DATEFMT_VT_BSTR;
    dateText.value.text.chars = text;
    /* The text's length is passed explicitly, here 10. Locale 2057 reads the text as day/month,
       and the test expects "4 365 53". */
    dateText.value.text.length = (uint32_t)widen("31/12/1998", text, 32);
    format(formatter, "british-text", &dateText, "q y ww", 0, 2057);
    dateText.value.text.length = (uint32_t)widen("no date", text, 32);
    format(formatter, "unreadable", &dateText, "d", 0, 1033);
    DateFmtVariant other;
    memset(&other, 0, sizeof other);
    /* This variant type is neither date nor text, so the call is expected to fail with the buffer
       untouched. */
    other.vt = 3;
    format(formatter, "other-type", &other, "d", 0, 1033);

    /* After the last release, the module may unload again. */
    formatter->vtbl->Release(formatter);
    printf("unload-at-end 0x%08X\n", (unsigned)canUnloadNow());
    printf("register 0x%08X\n", (unsigned)registerServer());
    printf("unregister 0x%08X\n", (unsigned)unregisterServer());
    dlclose(module);
    return 0;
}
