#pragma once

// The seven columns that open every synchronised table, in this order.
#define QM_DATA_SYNC_COLUMNS(C)                \
  C(uuid, U, R, plain())                       \
  C(updatedAt, M, O, currentTime())            \
  C(createdAt, M, O, currentTime())            \
  C(version, I, O, sqlDefault("0"))            \
  C(syncStatus, S, O, sqlDefault("'pending'")) \
  C(lastModifiedBy, T, O, sqlDefault("''"))    \
  C(enableSync, B, O, sqlDefault("0"))
