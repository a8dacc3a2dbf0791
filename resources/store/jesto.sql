-- The store shipped with the program; the first launch copies it into the
-- documents folder. Statements read whole rows by column number, so the
-- column order of every table is fixed.

CREATE TABLE jesto (
    pk INTEGER PRIMARY KEY,
    user_has_accepted_terms INTEGER,
    phone_number TEXT,
    verified INTEGER,
    pin INTEGER,
    tokenid TEXT,
    num_tokens INTEGER,
    email TEXT
);
INSERT INTO jesto VALUES (1, 0, '', 0, 0, '', 0, '');

CREATE TABLE prankOptions (
    id INTEGER PRIMARY KEY,
    title TEXT,
    link TEXT,
    imagePath TEXT,
    shortname TEXT,
    catname TEXT,
    timestamp INTEGER,
    count INTEGER,
    rating REAL
);
-- Caching the option list looks every option up by its short name.
CREATE INDEX prankOptions_shortname ON prankOptions (shortname);

CREATE TABLE prankOptionsEID (
    id INTEGER PRIMARY KEY,
    eid INTEGER
);
INSERT INTO prankOptionsEID VALUES (1, 0);
