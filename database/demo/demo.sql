-- Demo foundation: a day school and a boarding school, two academic years, a few hundred
-- students, fee tables, obligations, a term of payments, users with rights and teachers with
-- a month of attendance. Password hashes come in as psql variables (see load).

begin;

update tidentitas
   set nama = 'Yayasan Pendidikan Lumbara Nusantara',
       alamat = 'Jl. Kaliurang Km 9 No. 17, Sleman',
       website = 'www.lumbara.sch.id',
       ketua = 'Drs. H. Ahmad Syarifuddin, M.Pd.',
       kota = 'Yogyakarta',
       notelp = '(0274) 889 1234',
       email = 'yayasan@lumbara.sch.id'
 where kode = 1;

insert into tmsekolah (kode, sekolah, alamat, website, kepsek, kodeyayasan, kota, telp, email, istampil)
values (1, 'SMA Lumbara Nusantara', 'Jl. Kaliurang Km 9 No. 17, Sleman', 'sma.lumbara.sch.id',
        'Dra. Sri Wahyuni, M.Pd.', 1, 'Sleman', '(0274) 889 1235', 'sma@lumbara.sch.id', true),
       (2, 'Pondok Pesantren Darul Lumbara', 'Jl. Pesantren No. 5, Ngaglik, Sleman',
        'pesantren.lumbara.sch.id', 'KH. Muhammad Ridwan, Lc.', 1, 'Sleman', '(0274) 889 2200',
        'pesantren@lumbara.sch.id', true);
select setval('tmsekolah_kode_seq', 2);

insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2025/2026'), (2, '2026/2027');
select setval('tmthnpelajaran_kode_seq', 2);

insert into tmkelas (kode, kodesekolah, kelas) values
    (1, 1, 'X'), (2, 1, 'XI'), (3, 1, 'XII'),
    (4, 2, 'VII'), (5, 2, 'VIII'), (6, 2, 'IX');
select setval('tmkelas_kode_seq', 6);

insert into tmjurusan (kode, kodesekolah, jurusan) values
    (1, 1, 'IPA'), (2, 1, 'IPS'), (3, 2, 'Reguler'), (4, 2, 'Tahfidz');
select setval('tmjurusan_kode_seq', 4);

insert into tmruang (kode, kodesekolah, ruang) values
    (1, 1, '1'), (2, 2, 'A');
select setval('tmruang_kode_seq', 2);

insert into tmdapur (kode, kodesekolah, dapur) values
    (1, 2, 'Dapur Putra'), (2, 2, 'Dapur Putri');
select setval('tmdapur_kode_seq', 2);

insert into tmkamar (kode, kodesekolah, kamar) values
    (1, 2, 'Abu Bakar'), (2, 2, 'Umar'), (3, 2, 'Utsman'), (4, 2, 'Ali'),
    (5, 2, 'Khadijah'), (6, 2, 'Aisyah'), (7, 2, 'Fatimah'), (8, 2, 'Maryam');

insert into tmstatus (kode, status, warna) values
    (1, 'Reguler', 'clWhite'), (2, 'Yatim', 'clYellow'), (3, 'Beasiswa Prestasi', 'clAqua');

-- Teachers: twelve per school.
insert into tguru (kode, kodesekolah, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir, alamat, notelp)
select g,
       case when g <= 12 then 1 else 2 end,
       'G' || lpad(g::text, 4, '0'),
       '1980' || lpad(g::text, 4, '0') || '2005011' || (g % 10),
       lpad((4000000000 + g * 7919)::text, 16, '0'),
       (array['Drs. Bambang Sutrisno', 'Siti Aminah, S.Pd.', 'Agus Salim, S.Pd.', 'Rina Marlina, M.Pd.',
              'Hendra Gunawan, S.Si.', 'Dewi Lestari, S.Pd.', 'Joko Prasetyo, S.Kom.',
              'Nur Hidayati, S.Ag.', 'Eko Wibowo, S.Pd.', 'Fitri Handayani, S.E.',
              'Yusuf Maulana, Lc.', 'Ratna Sari, S.Pd.', 'Ust. Abdul Karim', 'Ustdz. Maryam Zahra',
              'Ust. Fauzan Hakim', 'Ustdz. Laila Nur', 'Ust. Hasan Basri', 'Ustdz. Ummu Salamah',
              'Ust. Rahmat Hidayat', 'Ustdz. Zainab Husna', 'Ust. Ilham Fikri', 'Ustdz. Hafsah',
              'Ust. Mahmud Yunus', 'Ustdz. Rabiah'])[g],
       (array['Yogyakarta', 'Sleman', 'Bantul', 'Klaten', 'Magelang', 'Kulon Progo'])[1 + g % 6],
       date '1975-01-01' + (g * 397) % 6000,
       'Jl. Melati No. ' || g || ', Sleman',
       '0812' || lpad((g * 104729 % 10000000)::text, 7, '0')
from generate_series(1, 24) g;
select setval('tguru_kode_seq', 24);

-- Class settings: six per school.
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan, koderuang, kodeguru) values
    (1, 1, 1, 1, 1, 1), (2, 1, 1, 2, 1, 2),
    (3, 1, 2, 1, 1, 3), (4, 1, 2, 2, 1, 4),
    (5, 1, 3, 1, 1, 5), (6, 1, 3, 2, 1, 6),
    (7, 2, 4, 3, 2, 13), (8, 2, 4, 4, 2, 14),
    (9, 2, 5, 3, 2, 15), (10, 2, 5, 4, 2, 16),
    (11, 2, 6, 3, 2, 17), (12, 2, 6, 4, 2, 18);

-- Students: 180 in the SMA, 150 in the pesantren.
create temporary table demo_names (i int, depan text, belakang text);
insert into demo_names
select i,
       (array['Ahmad', 'Budi', 'Citra', 'Dimas', 'Eka', 'Fajar', 'Gita', 'Hadi', 'Indah', 'Joko',
              'Kartika', 'Lukman', 'Maya', 'Nanda', 'Oktavia', 'Putri', 'Rizki', 'Salsabila',
              'Taufik', 'Umi', 'Vina', 'Wahyu', 'Yoga', 'Zahra', 'Aditya', 'Bayu', 'Dian',
              'Farhan', 'Hana', 'Irfan'])[1 + (i * 7) % 30],
       (array['Pratama', 'Saputra', 'Lestari', 'Wibowo', 'Hidayat', 'Nugroho', 'Rahmawati',
              'Setiawan', 'Kurniawan', 'Permata', 'Santoso', 'Maharani', 'Firmansyah',
              'Utami', 'Ramadhan', 'Anggraini', 'Syahputra', 'Puspita', 'Hakim', 'Fauziah'])[1 + (i * 11) % 20]
from generate_series(1, 330) i;

insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama, tmp_lahir, tgl_lahir,
                    alamat, notelp, wali, nohpwali, asal, kodedapur, kodestatus, kodekamar)
select n.i,
       case when n.i <= 180 then 1 else 2 end,
       case when n.i <= 180 then '1' else '2' end || lpad(n.i::text, 5, '0'),
       case when n.i <= 180 then '25' else '26' end || '.' || lpad(n.i::text, 4, '0'),
       '00' || lpad((87000000 + n.i * 3571)::text, 8, '0'),
       n.depan || ' ' || n.belakang,
       (array['Yogyakarta', 'Sleman', 'Bantul', 'Klaten', 'Magelang', 'Purworejo', 'Wonosari'])[1 + n.i % 7],
       case when n.i <= 180 then date '2009-01-01' else date '2012-01-01' end + (n.i * 37) % 900,
       'Jl. ' || (array['Kenanga', 'Mawar', 'Anggrek', 'Cempaka', 'Flamboyan'])[1 + n.i % 5]
           || ' No. ' || (n.i % 90 + 1) || ', Sleman',
       '0274' || lpad((n.i * 7717 % 1000000)::text, 6, '0'),
       'Bpk. ' || (array['Suharto', 'Slamet', 'Mulyono', 'Sugeng', 'Wawan', 'Darmaji', 'Rohmat'])[1 + n.i % 7]
           || ' ' || n.belakang,
       '0813' || lpad((n.i::bigint * 15485863 % 100000000)::text, 8, '0'),
       (array['SMP N 1 Sleman', 'SMP N 4 Depok', 'MTs N 3 Sleman', 'SD N Ngaglik 1', 'MI Muhammadiyah'])[1 + n.i % 5],
       case when n.i > 180 then 1 + n.i % 2 else 0 end,
       case when n.i % 17 = 0 then 2 when n.i % 23 = 0 then 3 else 1 end,
       case when n.i > 180 then 1 + (n.i % 2) * 4 + (n.i / 2) % 4 else 0 end
from demo_names n;
select setval('tsiswa_kode_seq', 330);

-- Enrolments of 2026/2027: sixty per grade in the SMA (two majors), fifty per grade in the
-- pesantren. Students of the upper grades were enrolled one grade lower in 2025/2026.
create temporary table demo_kelas as
select s.kode as kodesiswa, s.kodesekolah,
       case when s.kode <= 180 then 1 + ((s.kode - 1) / 30)
            else 7 + ((s.kode - 181) / 25) end as kodeskelas
from tsiswa s where s.kode > 0;

insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur)
select k.kodesiswa, 2, k.kodesekolah, k.kodesiswa, k.kodeskelas,
       case when k.kodesekolah = 2 then 1 + k.kodesiswa % 2 else 0 end
from demo_kelas k;

insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur, ispost)
select 1000 + k.kodesiswa, 1, k.kodesekolah, k.kodesiswa, k.kodeskelas - 2,
       case when k.kodesekolah = 2 then 1 + k.kodesiswa % 2 else 0 end, true
from demo_kelas k
where k.kodeskelas not in (1, 2, 7, 8);
select setval('tperiode_kode_seq', (select max(kode) from tperiode));

-- Payment catalogue.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem,
                               issukarela, kodesekolah, isdapur) values
    (1, 4101, 'SPP', true, false, false, false, 1, false),
    (2, 4102, 'Uang Gedung', false, true, false, false, 1, false),
    (3, 4104, 'Buku dan Seragam', false, false, true, false, 1, false),
    (4, 4106, 'Infaq Pembangunan', false, false, false, true, 1, false),
    (5, 4101, 'Syahriah', true, false, false, false, 2, false),
    (6, 4105, 'Uang Makan', true, false, false, false, 2, true),
    (7, 4102, 'Uang Pangkal', false, true, false, false, 2, false),
    (8, 4104, 'Kitab dan Seragam', false, false, true, false, 2, false),
    (9, 4106, 'Infaq Pembangunan Asrama', false, false, false, true, 2, false);

insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '41041', 'Seragam', 1), (2, '41042', 'Buku Paket', 1), (3, '41061', 'Infaq Masjid', 1),
    (4, '41041', 'Seragam', 2), (5, '41043', 'Kitab', 2), (6, '41061', 'Infaq Asrama', 2);

-- Fee table of 2026/2027 per class level and major.
insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan,
                          kodejenispembayaran, kodeuraianpembayaran, besar)
select 1, 2, k.kelas, j.jurusan, f.jenis, f.uraian, f.besar + (k.kelas - 1) * f.naik
from (values (1), (2), (3)) k(kelas)
cross join (values (1), (2)) j(jurusan)
cross join (values (1, 0, 350000::float8, 25000::float8), (2, 0, 2500000, 0), (3, 1, 450000, 0),
                   (3, 2, 600000, 50000), (4, 3, 0, 0)) f(jenis, uraian, besar, naik)
union all
select 2, 2, k.kelas, j.jurusan, f.jenis, f.uraian, f.besar
from (values (4), (5), (6)) k(kelas)
cross join (values (3), (4)) j(jurusan)
cross join (values (5, 0, 450000::float8), (6, 0, 600000), (7, 0, 3000000), (8, 4, 400000),
                   (8, 5, 350000), (9, 6, 0)) f(jenis, uraian, besar);

-- Obligations of every enrolled student of 2026/2027 (monthly types: one row per month).
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan,
                                  kodejenispembayaran, kodeuraianpembayaran, besar, potongan, total)
select p.kodesekolah, p.kodethnpelajaran, p.kode, coalesce(b.kode, 0), s.kodejenispembayaran,
       s.kodeuraianpembayaran, s.besar,
       case when j.isbulanan and not j.isdapur and st.kodestatus = 2 then s.besar / 2 else 0 end,
       s.besar - case when j.isbulanan and not j.isdapur and st.kodestatus = 2 then s.besar / 2 else 0 end
from tperiode p
join tskelas k on k.kode = p.kodeskelas
join tsiswa st on st.kode = p.kodesiswa
join tspembayaran s on s.kodesekolah = p.kodesekolah and s.kodethnpelajaran = p.kodethnpelajaran
                   and s.kodekelas = k.kodekelas and s.kodejurusan = k.kodejurusan
join tmjenispembayaran j on j.kode = s.kodejenispembayaran
left join tmbulan b on j.isbulanan and b.kode between 1 and 12
where p.kodethnpelajaran = 2 and p.kode > 0;

-- Users of each school and their rights. Pages and toolbars in ribbon order.
insert into tuser (kode, usr, nama, pwd, kodesekolah) values
    (1, 'kasir', 'Siti Nurjanah', :'h_kasir', 1),
    (2, 'tu', 'Bambang Hermawan', :'h_tu', 1),
    (3, 'kasir2', 'Aisyah Rahmawati', :'h_kasir2', 2);
insert into tsuperuser (usr, pwd) values ('admin', :'h_admin');

create temporary table demo_ribbon (urut numeric, namamenu text, caption text, lvl int);
insert into demo_ribbon values
    (1, 'AdvPage2', 'MASTER', 0), (2, 'AdvToolBar5', 'Kelas', 1), (3, 'AdvToolBar6', 'Jurusan', 1),
    (4, 'AdvToolBar7', 'Ruang', 1), (5, 'AdvToolBar31', 'Setting Kelas', 1),
    (6, 'AdvToolBar32', 'Jenis Pembayaran', 1), (7, 'AdvToolBar33', 'Uraian Pembayaran', 1),
    (8, 'AdvToolBar34', 'Kamar', 1), (9, 'AdvToolBar35', 'Setting Pembayaran Per Siswa', 1),
    (10, 'AdvToolBar41', 'Dapur', 1), (11, 'AdvToolBar42', 'Setting Dapur', 1),
    (12, 'AdvToolBar46', 'Untitled', 1), (13, 'AdvToolBar48', 'Untitled', 1),
    (14, 'AdvPage3', 'DATA SISWA', 0), (15, 'AdvToolBar8', 'Import', 1), (16, 'AdvToolBar9', 'Input', 1),
    (17, 'AdvToolBar10', 'Daftar', 1), (18, 'AdvToolBar11', 'Mutasi', 1), (19, 'AdvToolBar43', 'Untitled', 1),
    (20, 'AdvPage4', 'TRANSAKSI', 0), (21, 'AdvToolBar12', 'Transaksi Pembayaran', 1),
    (22, 'AdvToolBar13', 'Laporan Pembayaran', 1), (23, 'AdvToolBar14', 'Tunggakan Bulanan', 1),
    (24, 'AdvToolBar15', 'Tunggakan Angsuran', 1), (25, 'AdvToolBar36', 'Tunggakan Per Item', 1),
    (26, 'AdvToolBar37', 'Tunggakan Sukarela', 1), (27, 'AdvToolBar38', 'Rekap Bulanan', 1),
    (28, 'AdvToolBar39', 'Rekap Angsuran', 1), (29, 'AdvToolBar40', 'Rekap Per Item', 1),
    (30, 'AdvToolBar30', 'Tagihan Siswa', 1), (31, 'AdvToolBar45', 'Keuangan Dapur', 1),
    (32, 'AdvPage5', 'TABUNGAN', 0), (33, 'AdvToolBar16', 'Debet Tabungan', 1),
    (34, 'AdvToolBar17', 'Kredit Tabungan', 1), (35, 'AdvToolBar18', 'Rekap Tabungan', 1),
    (36, 'AdvToolBar19', 'Rekap Tabungan Per Siswa', 1),
    (37, 'AdvToolBar47', 'Daftar Pemilik Saldo Tabungan', 1),
    (38, 'AdvPage6', 'KEUANGAN', 0), (39, 'AdvToolBar20', 'Buku Kas Masuk', 1),
    (40, 'AdvToolBar22', 'Buku Kas Keluar', 1), (41, 'AdvToolBar23', 'Buku Kas', 1),
    (42, 'AdvToolBar24', 'Buku Jurnal', 1), (43, 'AdvToolBar28', 'Buku Besar', 1),
    (44, 'AdvToolBar29', 'Neraca', 1),
    (45, 'AdvPage7', 'ABSENSI', 0), (46, 'AdvToolBar21', 'Import Data Guru', 1),
    (47, 'AdvToolBar25', 'Input Data Guru', 1), (48, 'AdvToolBar26', 'Cetak Absensi Harian', 1),
    (49, 'AdvToolBar44', 'Cetak Rekap Absensi ', 1),
    (50, 'AdvPage8', 'ADMIN', 0), (51, 'AdvToolBar27', 'Identitas Yayasan', 1),
    (52, 'AdvToolBar50', 'Identitas Sekolah', 1), (53, 'AdvToolBar51', 'Otoritas User', 1),
    (54, 'AdvToolBar52', 'Naik Kelas', 1), (55, 'AdvToolBar53', 'Jejak Audit', 1),
    (31.5, 'AdvToolBar54', 'Tutup Kasir Harian', 1), (31.6, 'AdvToolBar55', 'Ringkasan', 1);

select case when r.lvl = 0 then func_input_menu(u.kode, r.namamenu, r.caption)
            else func_input_submenu(u.kode, r.namamenu, r.caption) end
from tuser u cross join demo_ribbon r
where u.kode > 0
order by u.kode, r.urut;

-- Cashiers: payments, savings and the student list. Administration staff: everything.
update tmenu set isstatus = true
 where kodeuser in (1, 3)
   and namamenu in ('AdvPage3', 'AdvToolBar10', 'AdvPage4', 'AdvToolBar12', 'AdvToolBar13',
                    'AdvToolBar14', 'AdvToolBar15', 'AdvToolBar36', 'AdvToolBar37', 'AdvToolBar30',
                    'AdvToolBar54',
                    'AdvPage5', 'AdvToolBar16', 'AdvToolBar17', 'AdvToolBar18', 'AdvToolBar19',
                    'AdvToolBar47');
update tmenu set isstatus = true where kodeuser = 2;

-- A term of payments (July to November 2026). Most students pay their monthly fee each month,
-- some are behind; many have paid part of the building fee.
create temporary table demo_bayar as
select p.kode as kodeperiode, p.kodesekolah, o.kodejenispembayaran, o.kodebulan, o.total,
       j.koderoot, j.jenispembayaran, b.bulan,
       date '2026-07-10' + ((o.kodebulan - 1) * 30 + (p.kode % 9))::int as tgl
from tperiode p
join tspembayaranpersiswa o on o.kodeperiode = p.kode
join tmjenispembayaran j on j.kode = o.kodejenispembayaran
join tmbulan b on b.kode = o.kodebulan
where p.kodethnpelajaran = 2 and j.isbulanan and o.kodebulan between 1 and 5
  and (p.kode % 7 <> 0 or o.kodebulan <= 2)
  and (p.kode % 11 <> 0 or o.kodebulan <= 4);

-- Made as the desk makes them: the header function gives Ke and the receipt number ("1", the
-- registration number, ddmmyyyy, "-", Ke), the monthly posting function writes each line.
do $$
declare
    b record;
    v_kode bigint;
begin
    for b in select d.*, case when d.kodesekolah = 1 then 1 else 3 end as kodeuser
             from demo_bayar d where d.total > 0
             order by d.tgl, d.kodeperiode, d.kodejenispembayaran, d.kodebulan
    loop
        select h.kode into v_kode
        from func_ensure_payment_header(b.kodesekolah, 2, b.kodeperiode, b.tgl, 1, b.kodeuser) h;
        if (select isdapur from tmjenispembayaran where kode = b.kodejenispembayaran) then
            perform func_input_pembayaran_dapur(b.kodesekolah, 2, b.kodeperiode, v_kode,
                                                b.koderoot, b.kodejenispembayaran, b.kodebulan,
                                                b.total);
        else
            perform func_input_pembayaran_bulanan(b.kodesekolah, 2, b.kodeperiode, v_kode,
                                                  b.koderoot, b.kodejenispembayaran, b.kodebulan,
                                                  b.total);
        end if;
    end loop;
end;
$$;

-- Building fee installments: a first installment for two students in three, as the second
-- transaction of their day, posted by the installment function as the desk posts it.
create temporary table demo_angsuran as
select p.kode as kodeperiode, p.kodesekolah, date '2026-07-15' + (p.kode % 20)::int as tgl,
       case when p.kodesekolah = 1 then 1 else 3 end as kodeuser
from tperiode p
where p.kodethnpelajaran = 2 and p.kode > 0 and p.kode % 3 <> 0;

select func_input_pembayaran_angsuran(a.kodesekolah, 2, a.kodeperiode, h.kode, j.koderoot, j.kode,
                                      0, 1000000, 1)
from demo_angsuran a
cross join lateral func_ensure_payment_header(a.kodesekolah, 2, a.kodeperiode, a.tgl, 2,
                                              a.kodeuser) h
join tmjenispembayaran j on j.kodesekolah = a.kodesekolah and j.isangsuran
order by a.kodeperiode;

-- Attendance of November 2026, every working day, for every teacher.
insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk, s, i, a, jam_masuk, jam_keluar)
select g.kode, g.kodesekolah, 2, d::date,
       case when (g.kode + extract(day from d)::int) % 19 = 0 then 0 else 1 end,
       case when (g.kode + extract(day from d)::int) % 19 = 0 and g.kode % 2 = 0 then 1 else 0 end,
       case when (g.kode + extract(day from d)::int) % 19 = 0 and g.kode % 2 = 1 then 1 else 0 end,
       0,
       case when (g.kode + extract(day from d)::int) % 19 = 0 then ''
            else '06:' || lpad((40 + (g.kode * 7 + extract(day from d)::int) % 20)::text, 2, '0') end,
       case when (g.kode + extract(day from d)::int) % 19 = 0 then ''
            else '14:' || lpad(((g.kode * 3 + extract(day from d)::int) % 30)::text, 2, '0') end
from tguru g
cross join generate_series(date '2026-11-02', date '2026-11-30', interval '1 day') d
where g.kode > 0 and extract(isodow from d) <= 6;

-- Savings of the pesantren's students: a deposit on the first Monday of each month from August
-- to November 2026 for two students in three, and a withdrawal in November for one in five,
-- posted through the same functions as the savings windows.
select debettabungan(func_ensure_savings_header(s.kodesekolah, 2, s.kode, d::date, 1), 0,
                     10000 * (1 + s.kode % 5))
from tsiswa s
cross join (values (date '2026-08-03'), (date '2026-09-07'), (date '2026-10-05'),
                   (date '2026-11-02')) m(d)
where s.kodesekolah = 2 and s.kode % 3 <> 0
order by s.kode, d;
select kredittabungan(func_ensure_savings_header(s.kodesekolah, 2, s.kode, date '2026-11-16', 1),
                      0, 15000)
from tsiswa s
where s.kodesekolah = 2 and s.kode % 3 <> 0 and s.kode % 5 = 0
order by s.kode;

-- The cash book: a few receipts and disbursements of each school each month, entered as the
-- cash-book dialogs enter them; everything up to October 2026 is posted.
do $$
declare
    e record;
    v_kode bigint;
begin
    for e in
        select s.kode as kodesekolah, case when s.kode = 1 then 2 else 3 end as kodeuser,
               (date '2026-07-01' + (m * 30 + x.hari)::int) as tgl, x.masuk, x.akun, x.ket,
               x.besar * (1 + s.kode) as besar
        from tmsekolah s
        cross join generate_series(0, 4) m
        cross join (values (3, false, 5101::bigint, 'Gaji guru dan karyawan', 4000000),
                           (8, false, 5201, 'Listrik, air dan telepon', 750000),
                           (12, false, 5202, 'Alat tulis kantor', 250000),
                           (17, true, 4201, 'Sewa aula untuk acara ''Walimah''', 600000),
                           (22, false, 5203, 'Belanja dapur', 1200000)) x(hari, masuk, akun, ket, besar)
        where s.kode in (1, 2)
        order by 3, 1
    loop
        v_kode := nextval('tmtransaksi_kode_seq');
        insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke,
                                 tgl, nokwitansi)
        values (v_kode, e.kodesekolah, 2, 0, e.kodeuser, 0, e.tgl, '');
        if e.masuk then
            perform func_input_buku_kas_masuk(v_kode, e.akun, e.besar, e.ket);
        else
            perform func_input_buku_kas_keluar(v_kode, e.akun, 0, 0, e.besar, e.ket);
        end if;
    end loop;
end;
$$;
update tdtransaksi d set ispost = true
from tmtransaksi m
where m.kode = d.kodemtransaksi and m.tgl < date '2026-11-01' and not d.ispost;

update tsserver set ipserver = 'localhost', port = 8181 where kode = 1;
update tlokasi set lokasi = '\\server\lumbara\' where kode = 1;

-- Rows above carry keys of their own: every key sequence moves past them.
select func_sync_kode_seq();

commit;
analyze;
