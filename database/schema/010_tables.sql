-- Tables of the school, people and system side, and of the payment ledger.
-- Safe to apply again: every object is created only when missing.

-- Sequences behind server-assigned keys (and the two that the import moves).
create sequence if not exists tmsekolah_kode_seq;
create sequence if not exists tmthnpelajaran_kode_seq;
create sequence if not exists tmkelas_kode_seq;
create sequence if not exists tmjurusan_kode_seq;
create sequence if not exists tmruang_kode_seq;
create sequence if not exists tmdapur_kode_seq;
create sequence if not exists tguru_kode_seq;
create sequence if not exists timportguru_kode_seq;
create sequence if not exists timportsiswa_kode_seq;
create sequence if not exists tsiswa_kode_seq;
create sequence if not exists tperiode_kode_seq;
create sequence if not exists tspembayaran_kode_seq;
create sequence if not exists tspembayaranpersiswa_kode_seq;
create sequence if not exists tabsensiguru_kode_seq;

-- The foundation -----------------------------------------------------------------------------
create table if not exists tidentitas (
    kode      bigint primary key,
    nama      varchar(100),
    alamat    varchar(200),
    website   varchar(50),
    ketua     varchar(100),
    kota      varchar(75),
    logo      bytea,
    notelp    varchar(50),
    email     varchar(50)
);

create table if not exists tmsekolah (
    kode        bigint primary key default nextval('tmsekolah_kode_seq'),
    sekolah     varchar(150) not null,
    alamat      text,
    website     varchar(75),
    kepsek      varchar(100),
    kodeyayasan bigint default 1,
    logo        bytea,
    kota        varchar(100),
    telp        varchar(50),
    email       varchar(50),
    istampil    boolean not null default true,
    constraint tmsekolah_sekolah_key unique (sekolah)
);
alter sequence tmsekolah_kode_seq owned by tmsekolah.kode;

create table if not exists tmthnpelajaran (
    kode         bigint primary key default nextval('tmthnpelajaran_kode_seq'),
    thnpelajaran varchar(150) not null
);
alter sequence tmthnpelajaran_kode_seq owned by tmthnpelajaran.kode;

create table if not exists tmbulan (
    kode    bigint primary key,
    bulan   varchar(50) not null,
    ket     varchar(100),
    isaktif boolean not null default true,
    idbulan double precision
);

-- Per-school name lists -------------------------------------------------------------------
create table if not exists tmkelas (
    kode        bigint primary key default nextval('tmkelas_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kelas       varchar(150) not null
);
alter sequence tmkelas_kode_seq owned by tmkelas.kode;

create table if not exists tmjurusan (
    kode        bigint primary key default nextval('tmjurusan_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    jurusan     varchar(150) not null
);
alter sequence tmjurusan_kode_seq owned by tmjurusan.kode;

create table if not exists tmruang (
    kode        bigint primary key default nextval('tmruang_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    ruang       varchar(150) not null
);
alter sequence tmruang_kode_seq owned by tmruang.kode;

create table if not exists tmdapur (
    kode        bigint primary key default nextval('tmdapur_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    dapur       varchar(150) not null
);
alter sequence tmdapur_kode_seq owned by tmdapur.kode;

create table if not exists tmkamar (
    kode        bigint primary key,
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kamar       varchar(150) not null
);

create table if not exists tmstatus (
    kode   bigint primary key,
    status varchar(150) not null,
    warna  varchar(50)
);

-- Teachers (class settings name their homeroom teacher) -----------------------------------
create table if not exists tguru (
    kode        bigint primary key default nextval('tguru_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    barcode     varchar(75),
    nip         varchar(75),
    nuptk       varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text,
    notelp      varchar(50),
    kodejabatan bigint not null default 0,
    isaktif     boolean not null default true
);
alter sequence tguru_kode_seq owned by tguru.kode;

create table if not exists timportguru (
    kode        bigint primary key default nextval('timportguru_kode_seq'),
    kodesekolah bigint,
    barcode     varchar(75),
    nip         varchar(75),
    nuptk       varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text
);
alter sequence timportguru_kode_seq owned by timportguru.kode;

create table if not exists tabsensiguru (
    kode             bigint primary key default nextval('tabsensiguru_kode_seq'),
    kodeguru         bigint not null references tguru (kode),
    kodesekolah      bigint not null references tmsekolah (kode),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    tgl              date,
    masuk            bigint not null default 0,
    s                bigint not null default 0,
    i                bigint not null default 0,
    a                bigint not null default 0,
    jam_masuk        varchar(15),
    jam_keluar       varchar(15)
);
alter sequence tabsensiguru_kode_seq owned by tabsensiguru.kode;

-- Class settings ------------------------------------------------------------------------------
create table if not exists tskelas (
    kode        bigint primary key,
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kodekelas   bigint not null default 0 references tmkelas (kode),
    kodejurusan bigint not null default 0 references tmjurusan (kode),
    koderuang   bigint not null default 0 references tmruang (kode),
    kodeguru    bigint not null default 0 references tguru (kode)
);

-- Students and their yearly enrolment ---------------------------------------------------------
create table if not exists tsiswa (
    kode        bigint primary key default nextval('tsiswa_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    barcode     varchar(75),
    noinduk     varchar(75),
    nisn        varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text,
    notelp      varchar(50),
    wali        varchar(100),
    nohpwali    varchar(50),
    -- Savings password; holds the hash of the password once the student has set one.
    pwd         varchar(128),
    ketmutasi   text,
    asal        varchar(100),
    konsulat    varchar(100),
    kodedapur   bigint not null default 0 references tmdapur (kode),
    kodestatus  bigint not null default 0 references tmstatus (kode),
    kodekamar   bigint not null default 0 references tmkamar (kode)
);
alter sequence tsiswa_kode_seq owned by tsiswa.kode;

create table if not exists tperiode (
    kode             bigint primary key default nextval('tperiode_kode_seq'),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    kodesekolah      bigint not null references tmsekolah (kode),
    kodesiswa        bigint not null references tsiswa (kode),
    kodeskelas       bigint not null default 0 references tskelas (kode),
    isaktif          boolean not null default true,
    ispilih          boolean not null default false,
    ispost           boolean not null default false,
    isalumni         boolean not null default false,
    kodedapur        bigint not null default 0 references tmdapur (kode),
    -- A student has at most one enrolment per academic year in a school.
    constraint tperiode_siswa_tahun_key unique (kodesiswa, kodethnpelajaran, kodesekolah)
);
alter sequence tperiode_kode_seq owned by tperiode.kode;

create table if not exists timportsiswa (
    kode      bigint primary key default nextval('timportsiswa_kode_seq'),
    barcode   varchar(75),
    noinduk   varchar(75),
    nisn      varchar(75),
    nama      varchar(150),
    tmp_lahir varchar(100),
    tgl_lahir date,
    alamat    text,
    notelp    varchar(50),
    nohpwali  varchar(50),
    wali      varchar(100),
    sekolah   varchar(100),
    kelas     varchar(50)
);
alter sequence timportsiswa_kode_seq owned by timportsiswa.kode;

-- Users and menu rights -----------------------------------------------------------------------
-- pwd holds an Argon2id hash (libsodium's string form) of the trimmed, upper-cased password.
create table if not exists tuser (
    kode        bigint primary key,
    usr         varchar(20) not null,
    nama        varchar(100),
    pwd         varchar(128),
    kodesekolah bigint not null default 0 references tmsekolah (kode)
);

create table if not exists tsuperuser (
    kode bigint primary key generated by default as identity,
    usr  text not null,
    pwd  text not null
);

create table if not exists tmenu (
    kode        bigint primary key,
    kodeuser    bigint not null references tuser (kode) on delete cascade,
    namamenu    varchar(50) not null,
    captionmenu varchar(50),
    lvl         bigint not null default 0,
    isstatus    boolean not null default false
);

-- One-row system tables -----------------------------------------------------------------------
create table if not exists tlokasi (
    kode   bigint primary key,
    lokasi varchar(100)
);

create table if not exists tsserver (
    kode     bigint primary key,
    ipserver varchar(150),
    port     bigint
);

create table if not exists tserverphoto (
    kode     bigint primary key,
    ipserver varchar(150)
);

-- Chart of accounts: three levels, each with its reference number ----------------------------
create table if not exists tmroot1 (
    kode  bigint primary key,
    norek varchar(10),
    root1 varchar(75) not null
);

create table if not exists tmroot2 (
    kode      bigint primary key,
    koderoot1 bigint not null references tmroot1 (kode),
    norek     varchar(10),
    root2     varchar(75) not null
);

create table if not exists tmroot3 (
    kode      bigint primary key,
    koderoot2 bigint not null references tmroot2 (kode),
    norek     varchar(10),
    root3     varchar(75) not null,
    -- Normal side of the account: 'D' debit (assets, costs) or 'K' credit.
    saldonormal varchar(1) not null default 'D' check (saldonormal in ('D', 'K'))
);

-- Payment catalogue ---------------------------------------------------------------------------
create table if not exists tmjenispembayaran (
    kode            bigint primary key,
    koderoot        bigint not null default 0 references tmroot3 (kode),
    jenispembayaran varchar(150) not null,
    isbulanan       boolean not null default false,
    isangsuran      boolean not null default false,
    isperitem       boolean not null default false,
    issukarela      boolean not null default false,
    kodesekolah     bigint not null default 0 references tmsekolah (kode),
    isdapur         boolean not null default false
);

create table if not exists tmuraianpembayaran (
    kode             bigint primary key,
    norek            varchar(5),
    uraianpembayaran varchar(150),
    kodesekolah      bigint not null default 0 references tmsekolah (kode)
);

-- Fee table per class level and major
create table if not exists tspembayaran (
    kode                 bigint primary key default nextval('tspembayaran_kode_seq'),
    kodesekolah          bigint not null references tmsekolah (kode),
    kodethnpelajaran     bigint not null references tmthnpelajaran (kode),
    kodekelas            bigint not null default 0 references tmkelas (kode),
    kodejurusan          bigint not null default 0 references tmjurusan (kode),
    kodejenispembayaran  bigint not null references tmjenispembayaran (kode),
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    besar                double precision not null default 0
);
alter sequence tspembayaran_kode_seq owned by tspembayaran.kode;

-- Obligations of one enrolled student
create table if not exists tspembayaranpersiswa (
    kode                 bigint primary key default nextval('tspembayaranpersiswa_kode_seq'),
    kodesekolah          bigint not null references tmsekolah (kode),
    kodethnpelajaran     bigint not null references tmthnpelajaran (kode),
    kodeperiode          bigint not null references tperiode (kode),
    kodebulan            bigint not null default 0 references tmbulan (kode),
    kodejenispembayaran  bigint not null references tmjenispembayaran (kode),
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    besar                double precision not null default 0,
    potongan             double precision not null default 0,
    total                double precision not null default 0
);
alter sequence tspembayaranpersiswa_kode_seq owned by tspembayaranpersiswa.kode;

-- Transactions: a header per receipt (or per cash-book entry) and its lines -------------------
create table if not exists tmtransaksi (
    kode             bigint primary key,
    kodesekolah      bigint not null references tmsekolah (kode),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    kodeperiode      bigint not null default 0 references tperiode (kode),
    kodeuser         bigint not null default 0 references tuser (kode),
    ke               bigint not null default 0,
    tgl              date not null,
    nokwitansi       text not null default ''
);

create table if not exists tdtransaksi (
    kode                 bigint primary key,
    kodemtransaksi       bigint not null references tmtransaksi (kode),
    kodejenispembayaran  bigint not null default 0 references tmjenispembayaran (kode),
    kodebulan            bigint not null default 0,
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    -- account the line is booked to (tmroot3)
    koderoot             bigint not null default 0 references tmroot3 (kode),
    -- installment number of an installment or part payment, 0 otherwise
    angsuranke           bigint not null default 0,
    total                double precision not null default 0,
    -- receipt and notice texts
    ket1                 text,
    ketsms               varchar(200),
    -- cash-book text, and on which side of the cash book the line falls
    ket3                 text,
    ispembayaran         boolean not null default true,
    ismasuk              boolean not null default true,
    ispost               boolean not null default false
);

-- Indexes for the lookups the windows make -------------------------------------------------------
create index if not exists tsiswa_barcode_idx on tsiswa (barcode);
create index if not exists tsiswa_sekolah_idx on tsiswa (kodesekolah);
create index if not exists tperiode_sekolah_tahun_idx on tperiode (kodesekolah, kodethnpelajaran);
create index if not exists tperiode_skelas_idx on tperiode (kodeskelas);
create index if not exists tspembayaran_kelas_idx
    on tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan);
create index if not exists tspembayaranpersiswa_periode_idx
    on tspembayaranpersiswa (kodeperiode, kodejenispembayaran, kodebulan);
create index if not exists tspembayaranpersiswa_sekolah_tahun_idx
    on tspembayaranpersiswa (kodesekolah, kodethnpelajaran);
create index if not exists tmtransaksi_header_idx
    on tmtransaksi (kodeperiode, tgl, ke, kodesekolah, kodethnpelajaran);
create index if not exists tmtransaksi_tgl_idx on tmtransaksi (tgl);
create index if not exists tdtransaksi_header_idx
    on tdtransaksi (kodemtransaksi, kodejenispembayaran, kodebulan);
create index if not exists tdtransaksi_unposted_idx on tdtransaksi (kode) where not ispost;
create index if not exists tmenu_user_idx on tmenu (kodeuser, kode);
create index if not exists tuser_login_idx on tuser (kodesekolah, upper(usr));
create index if not exists tguru_sekolah_idx on tguru (kodesekolah);
create index if not exists tabsensiguru_tgl_idx on tabsensiguru (kodesekolah, tgl);
create index if not exists tskelas_sekolah_idx on tskelas (kodesekolah);
