    // Splits text that comes in pieces into CSV records, as DHIS2 writes
    // them: a record ends at a line feed outside double quotes, so a quoted
    // field (a comment) keeps its line breaks, commas and doubled quotes in
    // its record. A quote opens a quoted field only at the start of a field;
    // after the closing quote the field runs on as plain text to the next
    // comma. `record` gets each record (for a text without quotes, the lines
    // that split("\n") gives, the last one included) as a text and the range
    // it holds in it, its line feed left out and nothing copied out; `flush`
    // is called after each piece. A quote that never closes makes one record
    // of the rest of the text. With `byLine`, every line feed ends a record,
    // quotes or not: the records are the lines that split("\n") gives.
    var records = function (record, flush, byLine) {
      // Where the reading stands in the record: at the start of a field (0),
      // in a plain field (1), inside quotes (2), or just after a quote inside
      // quotes (3: a closing quote, or the first of a doubled one).
      var state = 0, carry = null;
      var piece = "", quote = -1;
      // The first double quote at or after `at` in the piece (-1: none).
      var quoteFrom = function (at) {
        if (quote >= 0 && quote < at) quote = piece.indexOf('"', at);
        return quote;
      };
      // The line feed that ends the record read on from `at`, or -1 when the
      // record runs past the piece; `state` follows what was read.
      var endFrom = function (at) {
        var nl = piece.indexOf("\n", at);
        if (byLine) return nl;
        if (state !== 2) {
          var q = quoteFrom(at);
          if (q < 0 || (nl >= 0 && q > nl)) {
            // No quote before the line feed: the record ends there.
            if (nl >= 0) {
              state = 0;
              return nl;
            }
            if (piece.length > at) state = piece.charCodeAt(piece.length - 1) === 44 ? 0 : 1;
            return -1;
          }
        }
        for (var i = at; i < piece.length; i++) {
          var c = piece.charCodeAt(i);
          if (state === 2) {
            if (c === 34) state = 3;
          } else if (c === 10) {
            state = 0;
            return i;
          } else if (c === 44) {
            state = 0;
          } else if (c === 34) {
            if (state !== 1) state = 2;
          } else {
            state = 1;
          }
        }
        return -1;
      };
      return {
        take: function (text) {
          piece = text;
          quote = text.indexOf('"');
          var start = 0, end = endFrom(0);
          if (carry !== null) {
            if (end < 0) {
              carry += text;
              flush();
              return;
            }
            var joined = carry + text.slice(0, end);
            record(joined, 0, joined.length);
            start = end + 1;
            end = endFrom(start);
          }
          for (; end >= 0; end = endFrom(start)) {
            record(text, start, end);
            start = end + 1;
          }
          carry = text.slice(start);
          piece = "";
          flush();
        },
        end: function () {
          if (carry !== null) record(carry, 0, carry.length);
          carry = null;
          state = 0;
          flush();
        }
      };
    };
