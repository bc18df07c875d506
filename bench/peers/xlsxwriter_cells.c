/* Writes the cells of a dump (bench/support/cell_dump.h) as an .xlsx workbook with
 * libxlsxwriter in its constant-memory mode, rows in order as the dump holds them.
 *
 * usage: peer_xlsxwriter_cells DUMP OUTPUT
 * Marks on standard output when it starts and ends loading the dump, and when the file is
 * written, on CLOCK_MONOTONIC. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <xlsxwriter.h>

static void mark(const char* name) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  printf("mark %s %lld\n", name, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  fflush(stdout);
}

/* In place: the unescaped text is never longer. */
static void unescape(char* text) {
  char* out = text;
  for (const char* in = text; *in; ++in) {
    if (*in == '\\' && in[1]) {
      ++in;
      *out++ = *in == 't' ? '\t' : *in == 'n' ? '\n' : *in;
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: peer_xlsxwriter_cells DUMP OUTPUT\n");
    return 2;
  }
  mark("load");
  FILE* in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  fseek(in, 0, SEEK_END);
  const long size = ftell(in);
  fseek(in, 0, SEEK_SET);
  char* text = malloc((size_t)size + 1);
  if (!text || fread(text, 1, (size_t)size, in) != (size_t)size) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  fclose(in);
  text[size] = 0;
  /* Lines split in place; each line's fields found once, before any writing. */
  size_t lines = 0;
  for (long i = 0; i < size; ++i) lines += text[i] == '\n';
  char** fields = malloc(sizeof(char*) * 4 * (lines + 1));
  size_t count = 0;
  for (char* line = text; *line; ++count) {
    char* end = strchr(line, '\n');
    if (end) *end = 0;
    char** f = fields + 4 * count;
    f[0] = line;
    f[1] = f[2] = f[3] = NULL;
    char* tab = strchr(line, '\t');
    if (tab) {
      *tab = 0;
      f[1] = tab + 1;
    }
    for (int k = 2; k < 4 && f[0][0] != 'S' && f[k - 1]; ++k) {
      tab = strchr(f[k - 1], '\t');
      if (!tab) break;
      *tab = 0;
      f[k] = tab + 1;
    }
    if (f[0][0] == 'S' && f[1]) unescape(f[1]);
    else if (f[3] && f[0][0] != 'n') unescape(f[3]);
    line = end ? end + 1 : line + strlen(line);
  }
  mark("loaded");

  lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
  lxw_workbook* book = workbook_new_opt(argv[2], &options);
  lxw_worksheet* sheet = NULL;
  /* A blank is written only with a format; the plainest one stands for the template's. */
  lxw_format* plain = workbook_add_format(book);
  char formula[8192];
  for (size_t i = 0; i < count; ++i) {
    char** f = fields + 4 * i;
    if (f[0][0] == 'S') {
      sheet = workbook_add_worksheet(book, f[1]);
      continue;
    }
    if (!sheet || !f[2]) continue;
    const lxw_row_t row = (lxw_row_t)strtoul(f[1], NULL, 10);
    const lxw_col_t column = (lxw_col_t)strtoul(f[2], NULL, 10);
    switch (f[0][0]) {
      case 'n':
        worksheet_write_number(sheet, row, column, strtod(f[3], NULL), NULL);
        break;
      case 's':
        worksheet_write_string(sheet, row, column, f[3], NULL);
        break;
      case 'b':
        worksheet_write_boolean(sheet, row, column, f[3][0] == '1', NULL);
        break;
      case 'z':
        worksheet_write_blank(sheet, row, column, plain);
        break;
      case 'f':
        snprintf(formula, sizeof formula, "=%s", f[3]);
        worksheet_write_formula(sheet, row, column, formula, NULL);
        break;
    }
  }
  if (workbook_close(book) != LXW_NO_ERROR) {
    fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  mark("written");
  free(fields);
  free(text);
  return 0;
}
