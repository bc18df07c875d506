#!/bin/sh
# Runs export_fuzz for FUZZ_RUNS mutated templates (300 unless set): FUZZER BIN_DIR WORK_DIR
exec "$1" "$2" "$3" "${FUZZ_RUNS:-300}" "${FUZZ_SEED:-24}"
