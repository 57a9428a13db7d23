-- The local store. Run as one script on every open: each table and index is
-- created only when absent, so running it on a filled store changes nothing.
-- Column orders are part of the layout (rows are also inserted by position).
-- Identifiers, names, periods and months are TEXT so that a six-digit month
-- comes back as the same text, never as a number.

-- One row per DHIS2 data value. The DHIS2 key is the primary key; the table
-- is clustered on it (WITHOUT ROWID), so an insert-or-replace touches one
-- tree for the row instead of a row tree plus a key index.
-- Index use:
--   * by element: the primary key leads with element_id, so values of the
--     elements an element-name match selects are found by key prefix;
--   * by months: data_value_month_value (month, orgunit_id, element_id,
--     combo_id, value) serves "month IN (...)", months_held's DISTINCT
--     month, and the coverage queries, which read the distinct (month, org
--     unit) pairs from the index alone. It carries the element, the
--     combination and the value, so a district's values of a few elements
--     in a month are read from the index without a seek into the table for
--     each (the malaria review's district read).
CREATE TABLE IF NOT EXISTS data_value (
    element_id  TEXT NOT NULL,
    orgunit_id  TEXT NOT NULL,
    period      TEXT NOT NULL,
    combo_id    TEXT NOT NULL,
    value       REAL,
    month       TEXT,
    PRIMARY KEY (element_id, orgunit_id, period, combo_id)
) WITHOUT ROWID;

CREATE INDEX IF NOT EXISTS data_value_month_value ON data_value (month, orgunit_id, element_id, combo_id, value);
-- Stores made before it held an index on (month, orgunit_id) alone, which
-- the one above serves in full: it goes once the new one stands (building
-- it takes the first open of such a store a while: some twenty seconds for
-- a year and a half of the whole region).
DROP INDEX IF EXISTS data_value_month;

-- One row per reporting figure of a dataset; keyed like the analytics
-- extract that carries it.
CREATE TABLE IF NOT EXISTS reporting_rate (
    dataset_id  TEXT NOT NULL,
    metric      TEXT NOT NULL,
    period      TEXT NOT NULL,
    orgunit_id  TEXT NOT NULL,
    value       REAL NOT NULL,
    PRIMARY KEY (dataset_id, metric, period, orgunit_id)
) WITHOUT ROWID;

-- Data-element catalogue. element_name serves look-ups by element name
-- (equality, and LIKE patterns that begin with a fixed prefix).
CREATE TABLE IF NOT EXISTS element (
    id    TEXT NOT NULL PRIMARY KEY,
    name  TEXT
);
CREATE INDEX IF NOT EXISTS element_name ON element (name);

-- Category-option-combination catalogue.
CREATE TABLE IF NOT EXISTS combo (
    id    TEXT NOT NULL PRIMARY KEY,
    name  TEXT
);

-- The org-unit tree with each unit's district and health area.
-- orgunit_district serves queries by district: the units of one district
-- ("orgunit_id IN (SELECT id FROM orgunit WHERE district = ?)"), then their
-- values of each month through data_value_month_value (month, orgunit_id, ...).
CREATE TABLE IF NOT EXISTS orgunit (
    id           TEXT NOT NULL PRIMARY KEY,
    name         TEXT,
    level        INTEGER,
    parent_id    TEXT,
    district     TEXT,
    health_area  TEXT
);
CREATE INDEX IF NOT EXISTS orgunit_district ON orgunit (district);

-- One row per file read; rows are only ever added.
CREATE TABLE IF NOT EXISTS import_log (
    source       TEXT NOT NULL,
    kind         TEXT NOT NULL,
    months       TEXT NOT NULL,
    rows_read    INTEGER NOT NULL,
    rows_new     INTEGER NOT NULL,
    imported_at  TEXT NOT NULL
);
-- The latest import (greatest imported_at) without a scan.
CREATE INDEX IF NOT EXISTS import_log_time ON import_log (imported_at);

-- Facts about the store; the one key in use is registry_fingerprint.
CREATE TABLE IF NOT EXISTS store_meta (
    key    TEXT NOT NULL PRIMARY KEY,
    value  TEXT
);

-- How many rows data_value holds, so that the window's store summary reads
-- one row instead of counting millions. One row, kept by the store's own
-- writers of data_value (db.cpp): each batch adds the rows it inserted, in
-- the transaction that writes them. A store without the row (made before
-- the count, or filled by hand) is counted once by COUNT(*) at its next
-- open (db.cpp).
CREATE TABLE IF NOT EXISTS data_value_count (
    n  INTEGER NOT NULL
);
-- Stores made before the writers kept the count carried two triggers that
-- updated it once per row written (costing an import more than the month
-- index does); their count is right, so it stays, and the triggers go.
DROP TRIGGER IF EXISTS data_value_added;
DROP TRIGGER IF EXISTS data_value_removed;
