/* The date format component as its clients see it, in C: identifiers, the value type,
 * the interfaces' function tables and the module's entry points. Objects are reached
 * through a pointer to a pointer to their function table; every function takes the
 * object first. Texts are UTF-16, terminated by 0. */
#ifndef GW_DATEFMT32_H
#define GW_DATEFMT32_H

#include <stdint.h>
#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

typedef int32_t DateFmtResult; /* negative: failure */

typedef struct DateFmtGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} DateFmtGuid;

/* clang-format off */
#define DATEFMT_GUID_INIT(d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    { d1, d2, d3, { b0, b1, b2, b3, b4, b5, b6, b7 } }
#define DATEFMT_CLSID_INIT \
    DATEFMT_GUID_INIT(0x41C8E2D6u, 0x95A3, 0x11D3, 0xB7, 0xE2, 0x00, 0x40, 0xF6, 0xA1, 0x9C, 0x54)
#define DATEFMT_IID_IDATEFORMATTER_INIT \
    DATEFMT_GUID_INIT(0x41C8E2D7u, 0x95A3, 0x11D3, 0xB7, 0xE2, 0x00, 0x40, 0xF6, 0xA1, 0x9C, 0x54)
/* The component model's own interfaces. */
#define DATEFMT_MODEL_IID_INIT(n) \
    DATEFMT_GUID_INIT(0x47570000u + (n), 0x0000, 0x4000, 0x80, 0, 0, 0, 0, 0, 0xC0, 0xDE)
#define DATEFMT_IID_IUNKNOWN_INIT DATEFMT_MODEL_IID_INIT(1)
#define DATEFMT_IID_ICLASSFACTORY_INIT DATEFMT_MODEL_IID_INIT(2)
/* clang-format on */

#define DATEFMT_S_OK ((DateFmtResult)0)
#define DATEFMT_S_FALSE ((DateFmtResult)1)
#define DATEFMT_E_FAIL ((DateFmtResult)0x80004005u)
#define DATEFMT_E_POINTER ((DateFmtResult)0x80004003u)
#define DATEFMT_E_NOINTERFACE ((DateFmtResult)0x80004002u)
#define DATEFMT_CLASS_E_NOAGGREGATION ((DateFmtResult)0x80040110u)

/* The value to format: an automation date (days since 30 December 1899) or a date
 * text of length UTF-16 units. */
#define DATEFMT_VT_DATE 7
#define DATEFMT_VT_BSTR 8

typedef char16_t DateFmtChar;

typedef struct DateFmtVariant {
    uint16_t vt;
    uint16_t reserved[3];
    union {
        double date;
        struct {
            const DateFmtChar* chars;
            uint32_t length;
        } text;
    } value;
} DateFmtVariant;

/* The result buffer holds DATEFMT_RESULT_CAPACITY units: 260 characters and the 0. */
#define DATEFMT_RESULT_CAPACITY 261

/* The three functions every function table starts with. */
#define DATEFMT_UNKNOWN_FUNCTIONS(Self)                                                            \
    DateFmtResult (*QueryInterface)(Self * self, const DateFmtGuid* iid, void** out);              \
    uint32_t (*AddRef)(Self * self);                                                               \
    uint32_t (*Release)(Self * self);

typedef struct DateFmtUnknown DateFmtUnknown;
typedef struct DateFmtUnknownVtbl {
    DATEFMT_UNKNOWN_FUNCTIONS(DateFmtUnknown)
} DateFmtUnknownVtbl;
struct DateFmtUnknown {
    const DateFmtUnknownVtbl* vtbl;
};

typedef struct DateFmtClassFactory DateFmtClassFactory;
typedef struct DateFmtClassFactoryVtbl {
    DateFmtResult (*QueryInterface)(DateFmtClassFactory* self, const DateFmtGuid* iid, void** out);
    uint32_t (*AddRef)(DateFmtClassFactory* self);
    uint32_t (*Release)(DateFmtClassFactory* self);
    DateFmtResult (*CreateInstance)(DateFmtClassFactory* self, DateFmtUnknown* outer,
                                    const DateFmtGuid* iid, void** out);
    DateFmtResult (*LockServer)(DateFmtClassFactory* self, bool lock);
} DateFmtClassFactoryVtbl;
struct DateFmtClassFactory {
    const DateFmtClassFactoryVtbl* vtbl;
};

/* FormatDate(value, pattern, result, capacity, locale, reserved, reserved, length):
 * capacity is the result buffer's size in units (0 for DATEFMT_RESULT_CAPACITY); on
 * failure length is 0 and the buffer is left as it is. */
typedef struct DateFmtFormatter DateFmtFormatter;
typedef struct DateFmtFormatterVtbl {
    DATEFMT_UNKNOWN_FUNCTIONS(DateFmtFormatter)
    DateFmtResult (*FormatDate)(DateFmtFormatter* self, const DateFmtVariant* value,
                                const DateFmtChar* pattern, DateFmtChar* result, uint32_t capacity,
                                uint32_t lcid, uint32_t reserved1, uint32_t reserved2,
                                int16_t* length);
} DateFmtFormatterVtbl;
struct DateFmtFormatter {
    const DateFmtFormatterVtbl* vtbl;
};

typedef DateFmtResult (*DateFmtGetClassObjectFn)(const DateFmtGuid* clsid, const DateFmtGuid* iid,
                                                 void** out);
typedef DateFmtResult (*DateFmtEntryFn)(void);

#ifdef __cplusplus
}
#endif

#endif
