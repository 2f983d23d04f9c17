/* Prints where the compiler lays out the fields of Maximus's user record
 * that vantryp reads, one "field offset size" line each, after a "record
 * size" line. Built by build_maximus.sh against the headers of the Maximus
 * source it unpacks, with the flags Maximus itself is built with, so the
 * numbers are those of the user file that this Maximus writes. */
#include <stddef.h>
#include <stdio.h>

#include "max_u.h"

#define FIELD(label, member)                                   \
  printf("%s %zu %zu\n", label, offsetof(struct _usr, member), \
         sizeof(((struct _usr *)0)->member))

int main(void) {
  printf("record %zu\n", sizeof(struct _usr));
  FIELD("name", name);
  FIELD("city", city);
  FIELD("phone", phone);
  FIELD("password", pwd);
  FIELD("flags", bits);
  FIELD("flags2", bits2);
  FIELD("structLength", struct_len);
  FIELD("deleted", delflag);
  FIELD("lastCallDate", ludate);
  FIELD("keys", xkeys);
  FIELD("privilege", priv);
  return 0;
}
